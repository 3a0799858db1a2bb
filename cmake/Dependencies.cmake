# Every dependency comes from a Debian package; rook.sh installs them.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
# Debian's libzip CMake package insists on its command-line tools; pkg-config does not.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(pugixml REQUIRED)
# The Lua binding: Lua 5.4, lua-cjson linked statically, libprotobuf for "pb", SQLite.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_library(LUA_CJSON_LIBRARY NAMES liblua5.4-cjson.a REQUIRED)
find_program(PROTOC_EXECUTABLE protoc REQUIRED)
# The development servers of `rook serve`; Debian builds cpp-httplib as a library.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(CLI11 QUIET)
if(NOT TARGET CLI11::CLI11)
  # Debian's CLI11 ships headers only, without a CMake package.
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
endif()
if(ROOK_TESTS)
  find_package(GTest REQUIRED)
endif()
