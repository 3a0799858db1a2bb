#pragma once
// The pictures `rook run --screenshot FILE [--at SECONDS]` asks for: each FILE gets the screen
// as it stands at that game time (the i-th --at belongs to the i-th --screenshot), or at the
// end of the run when it has none. A file ending in ".jpg" or ".jpeg" is a JPEG, anything
// else a PNG.

#include <optional>
#include <string>
#include <vector>

namespace rook::cli {

class Screenshots {
public:
    struct Shot {
        std::string file;
        std::optional<double> at;
        bool taken = false;
    };

    // Throws std::invalid_argument for more --at than --screenshot, a time that is not a finite
    // number of seconds at or above 0, or a file whose folder does not exist.
    Screenshots(const std::vector<std::string>& files, const std::vector<double>& times);

    // Writes the shots due by `gameSeconds`.
    void Tick(double gameSeconds);
    // Writes every shot not taken yet. Answers false when a file could not be written.
    bool Finish();
    bool ok() const { return ok_; }
    const std::vector<Shot>& shots() const { return shots_; }

    // Writes the screen now into `file`; false, with an error line, when that fails.
    static bool Write(const std::string& file);

private:
    std::vector<Shot> shots_;
    bool ok_ = true;
};

}  // namespace rook::cli
