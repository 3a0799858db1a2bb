#pragma once
// The online backup object of the "sqlite" module (sqlite.backup_init): it copies the pages of
// one database of a connection into a database of another. Its user values are the two
// database objects, which it keeps alive until it is finished or collected.

#include <lua.hpp>

namespace rook::lua::sqlite {

// sqlite.backup_init(target_db, target_name, source_db, source_name) -> backup | nil; the
// reason of a nil is in target_db:errcode() and target_db:errmsg().
int BackupInit(lua_State* L);
void OpenBackupClass(lua_State* L);

}  // namespace rook::lua::sqlite
