# Every dependency comes from a Debian package; rook.sh installs them.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
# Debian's libzip CMake package insists on its command-line tools; pkg-config does not.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(pugixml REQUIRED)
find_package(CLI11 QUIET)
if(NOT TARGET CLI11::CLI11)
  # Debian's CLI11 ships headers only, without a CMake package.
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
endif()
if(ROOK_TESTS)
  find_package(GTest REQUIRED)
endif()
