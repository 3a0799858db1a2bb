/*
 * Turns named one-string calls on a scene object into events. The constructor binds call names to
 * methods; most of these write a console marker and pass their event to Deliver, which raises it
 * or notes that nobody listens. The start-up success and the push token reach InitSdk before their
 * events are raised, while the keyboard height is only stored for a later read. Instance finds the
 * handler through a weak pointer, and both Dispose and OnDestroy clear that pointer and the
 * subscribers.
 */
#include "sdk/OrvelmontSDKEventHandler.h"

#include "platform/engine/device/Console.h"
#include "platform/engine/device/ConsoleText.h"
#include "platform/engine/scene/ComponentRegistry.h"
#include "platform/engine/scene/GameObject.h"
#include "sdk/InitSdk.h"
#include "util/Log.h"

namespace rook {

ROOK_REGISTER_COMPONENT(OrvelmontSDKEventHandler);

namespace {

// Subscribers receive these three fixed texts in place of the native argument, so an edit here
// changes what scripts are given.
constexpr const char* kInitSuccessText = "Active Succeess!";
constexpr const char* kOfflineText = "offline success";
constexpr const char* kSwitchAccountText = "switchAccount success";
// A console line shows this much of an argument from the native layer.
constexpr std::size_t kShownArgument = 200;

// This form leaves the argument out of the console, as for login and purchase results.
void Marker(const char* call) { engine::Console::Log(std::string("OrvelmontSDKEventHandler.") + call); }

// The native layer's text is outside input: a console line shows only its start.
void Marker(const char* call, const std::string& arg) {
    engine::Console::Log(std::string("OrvelmontSDKEventHandler.") + call + ": " +
                         engine::ClipForConsole(arg, kShownArgument));
}

}  // namespace

// The base constructor has already run and added its own rows. These methods exist only in this
// class, so the base table cannot name them.
OrvelmontSDKEventHandler::OrvelmontSDKEventHandler() {
    // The calls the listener does not know; its own slots it registered itself.
    const struct {
        const char* name;
        void (OrvelmontSDKEventHandler::*call)(const std::string&);
    } calls[] = {
        {"OnFireBaseTokenReceived", &OrvelmontSDKEventHandler::OnFireBaseTokenReceived},
        {"CheckPermission", &OrvelmontSDKEventHandler::CheckPermission},
        {"PermissionRequestSuccess", &OrvelmontSDKEventHandler::PermissionRequestSuccess},
        {"PermissionRequestFail", &OrvelmontSDKEventHandler::PermissionRequestFail},
        {"SetKeyboardHeight", &OrvelmontSDKEventHandler::SetKeyboardHeight},
    };
    for (const auto& c : calls) {
        // The member pointer is copied into the lambda because the table is gone once the
        // constructor returns. The captured `this` is a plain pointer and does not keep the
        // handler alive.
        RegisterMethod(c.name, [this, call = c.call](const std::string& arg) { (this->*call)(arg); });
    }
}

std::shared_ptr<OrvelmontSDKEventHandler> OrvelmontSDKEventHandler::Instance() {
    // lock() gives null once the handler is freed; destroyed() catches one that is already
    // destroyed but still held by somebody's shared pointer. Either way a new handler is made.
    if (auto handler = mInstance.lock(); handler && !handler->destroyed()) return handler;
    auto object = engine::GameObject::Create(std::string(ObjectName));
    // One handler for the run: a scene change must not take the scripts' subscriptions away.
    object->DontDestroyOnLoad();
    auto handler = object->AddComponent<OrvelmontSDKEventHandler>();
    mInstance = handler;
    engine::Console::Log("OrvelmontSDKEventHandle 实例化");
    return handler;
}

// The name is used only in the console note. Nothing checks that it belongs to the event passed
// with it, so the two must be kept in step by hand.
void OrvelmontSDKEventHandler::Deliver(const char* name, const SdkEvent& event, const std::string& arg) {
    if (event.empty()) {
        engine::Console::Log(std::string("OrvelmontSDKEventHandler: no subscriber for ") + name);
        return;
    }
    // The list as it stands now: a subscriber that unsubscribes while called does not
    // disturb the others.
    event.Raise(arg);
}

// The facade runs first and gets the native argument, whether or not anyone subscribes;
// subscribers then get the fixed text.
void OrvelmontSDKEventHandler::OnRcsdkInitSuccess(const std::string& s) {
    Marker("OnRcsdkInitSuccess");
    InitSdk::OnInitSuccess(s);
    Deliver("RcsdkInitSuccess", RcsdkInitSuccess, kInitSuccessText);
}

void OrvelmontSDKEventHandler::OnRcsdkLoginSuccess(const std::string& s) {
    Marker("OnRcsdkLoginSuccess");
    Deliver("RcsdkLoginSuccess", RcsdkLoginSuccess, s);
}

void OrvelmontSDKEventHandler::OnRcsdkPurchaseSuccess(const std::string& s) {
    Marker("OnRcsdkPurchaseSuccess");
    Deliver("RcsdkPurchaseSuccess", RcsdkPurchaseSuccess, s);
}

void OrvelmontSDKEventHandler::OnRcsdkRightAgeSuccess(const std::string& s) {
    Marker("OnRcsdkRightAgeSuccess");
    Deliver("RcsdkRightAgeSuccess", RcsdkRightAgeSuccess, s);
}

// The argument is dropped: a call with "ignored" still raises "offline success".
void OrvelmontSDKEventHandler::OnRcsdkOfflineSuccess(const std::string& /*s*/) {
    Marker("OnRcsdkOfflineSuccess");
    Deliver("RcsdkOfflineSuccess", RcsdkOfflineSuccess, kOfflineText);
}

void OrvelmontSDKEventHandler::OnRcsdkSwitchAccountSuccess(const std::string& /*s*/) {
    Marker("OnRcsdkSwitchAccountSuccess");
    Deliver("RcsdkSwitchAccountSuccess", RcsdkSwitchAccountSuccess, kSwitchAccountText);
}

void OrvelmontSDKEventHandler::OnRadioPlayingStatus(const std::string& s) {
    Marker("OnRadioPlayingStatus", s);
    Deliver("RadioPlayingStatusReceive", RadioPlayingStatusReceive, s);
}

void OrvelmontSDKEventHandler::OnLivePlayingStatus(const std::string& s) {
    Marker("OnLivePlayingStatus", s);
    Deliver("LivePlayingStatusReceive", LivePlayingStatusReceive, s);
}

void OrvelmontSDKEventHandler::OnFireBaseTokenReceived(const std::string& token) {
    Marker("OnFireBaseTokenReceived", token);
    // Before the subscribers: one that reads the facade sees the new token.
    InitSdk::firebaseToken = token;
    Deliver("OnFireBaseMsgTokenReceive", OnFireBaseMsgTokenReceive, token);
}

// The answer stays text. Subscribers should compare it with "true", since in Lua even the string
// "false" counts as true.
void OrvelmontSDKEventHandler::CheckPermission(const std::string& hasPermission) {
    Marker("CheckPermission", hasPermission);
    Deliver("OnCheckPermission", OnCheckPermission, hasPermission);
}

void OrvelmontSDKEventHandler::PermissionRequestSuccess(const std::string& type) {
    Marker("PermissionRequestSuccess", type);
    Deliver("OnRequestPermissionSuccess", OnRequestPermissionSuccess, type);
}

void OrvelmontSDKEventHandler::PermissionRequestFail(const std::string& type) {
    Marker("PermissionRequestFail", type);
    Deliver("OnRequestPermissionFail", OnRequestPermissionFail, type);
}

// The "customHead" call ends here too, so its marker line also says simpleHead.
void OrvelmontSDKEventHandler::simpleHead(const std::string& msg) {
    Marker("simpleHead", msg);
    Deliver("OnSimpleHeadReceive", OnSimpleHeadReceive, msg);
}

// The text replaces the previous height unparsed and no event is raised, so scripts have to ask
// for it.
void OrvelmontSDKEventHandler::SetKeyboardHeight(const std::string& data) {
    Marker("SetKeyboardHeight");
    keyboardHeight = data;
}

std::string OrvelmontSDKEventHandler::GetKeyboardHeight() {
    engine::Console::Log("OrvelmontSDKEventHandler.GetKeyboardHeight: " +
                         engine::ClipForConsole(keyboardHeight, kShownArgument));
    return keyboardHeight;
}

// The pointer is cleared before the object is destroyed, so a read of Instance from then on cannot
// return this handler. Destruction comes last, and no member is touched after it.
void OrvelmontSDKEventHandler::Dispose() {
    Log::Debug("OrvelmontSDKEventHandler.Dispose");
    DropSubscribers();
    // The comparison matters when a newer handler exists: an older one being disposed must not
    // clear the pointer to it.
    if (mInstance.lock().get() == this) mInstance.reset();
    auto object = gameObject();
    if (object && !object->destroyed()) engine::Object::DestroyImmediate(object);
}

void OrvelmontSDKEventHandler::OnDestroy() {
    // The subscribers hold script functions of an environment that may go next.
    DropSubscribers();
    if (mInstance.lock().get() == this) mInstance.reset();
}

// A new SdkEvent member must be added to this list as well, or its subscribers stay when the
// others are dropped.
void OrvelmontSDKEventHandler::DropSubscribers() {
    for (SdkEvent* e : {&RcsdkInitSuccess, &RcsdkLoginSuccess, &RcsdkPurchaseSuccess, &RcsdkRightAgeSuccess,
                        &RcsdkOfflineSuccess, &RcsdkSwitchAccountSuccess, &RadioPlayingStatusReceive,
                        &LivePlayingStatusReceive, &OnFireBaseMsgTokenReceive, &OnCheckPermission,
                        &OnRequestPermissionSuccess, &OnRequestPermissionFail, &OnSimpleHeadReceive}) {
        e->Clear();
    }
}

}  // namespace rook
