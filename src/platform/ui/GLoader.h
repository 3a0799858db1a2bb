#pragma once
// A loader: shows what its URL names. A "ui://" URL is a package item (an image, or a
// component built into the loader); any other URL is external, and the loader class asks for
// it through LoadExternal. The whole UI's loader class is replaceable
// (UIObjectFactory::SetLoaderExtension): a subclass overrides LoadExternal / FreeExternal and
// answers with OnExternalLoaded or OnExternalLoadFailed, at once or later.

#include <memory>
#include <string>

#include "platform/ui/GObject.h"
#include "platform/ui/NTexture.h"
#include "platform/ui/PackageItem.h"

namespace rook::ui {

class GComponent;

class GLoader : public GObject {
public:
    GLoader() : GObject(ObjectType::Loader) {}
    ~GLoader() override;

    const std::string& url() const { return url_; }
    // Setting the URL it already has does nothing; "" empties the loader.
    void SetUrl(std::string url);

    // What the loader shows now.
    const std::shared_ptr<NTexture>& texture() const { return texture_; }
    const std::shared_ptr<GComponent>& component() const { return component_; }
    bool loadFailed() const { return failed_; }

    // How much of its picture shows; the amount is kept within 0..1.
    const Fill& fill() const { return fill_; }
    void SetFill(const Fill& fill);
    float fillAmount() const { return fill_.amount; }
    void SetFillAmount(float amount);

    void Setup(const ChildDesc& desc) override;
    void Dispose() override;

    // The answers of an external load.
    void OnExternalLoaded(std::shared_ptr<NTexture> texture);
    void OnExternalLoadFailed();

protected:
    // The default loader has no source of external images: every load fails.
    virtual void LoadExternal();
    // Called when the loader lets go of an external texture.
    virtual void FreeExternal(const std::shared_ptr<NTexture>& /*texture*/) {}

private:
    void Clear();
    void LoadFromPackage();

    std::string url_;
    std::shared_ptr<NTexture> texture_;
    bool external_ = false;
    std::shared_ptr<GComponent> component_;
    bool failed_ = false;
    Fill fill_;
};

}  // namespace rook::ui
