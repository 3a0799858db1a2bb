#pragma once
// The emoji table, for now the least it must be for the launcher: it holds no emoji yet, so
// clearing it has nothing to do.

namespace rook {

class EmojiMgr {
public:
    static EmojiMgr& getInstance();

    // Drops all emoji state (a restart calls it).
    void ClearAll();

private:
    EmojiMgr() = default;
};

}  // namespace rook
