# SQLite, yyjson and GoogleTest for both targets.
#
# With FINGRAIL_THIRD_PARTY_DIR (what scripts/fetch-sources prepares) both targets compile the very
# same SQLite and yyjson sources into static libraries. Without it, installed packages are used
# (a developer on Windows with MSYS2 packages builds that way).

set(FINGRAIL_THIRD_PARTY_DIR "" CACHE PATH "Folder with sqlite/ and yyjson/ sources")

if(FINGRAIL_THIRD_PARTY_DIR)
  add_library(fg_sqlite3 STATIC "${FINGRAIL_THIRD_PARTY_DIR}/sqlite/sqlite3.c")
  target_include_directories(fg_sqlite3 SYSTEM PUBLIC "${FINGRAIL_THIRD_PARTY_DIR}/sqlite")
  target_compile_definitions(fg_sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_DEFAULT_FOREIGN_KEYS=0 SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_USE_URI=0)
  # Sanitizers stay on our code; SQLite's own tests cover SQLite.
  set_source_files_properties("${FINGRAIL_THIRD_PARTY_DIR}/sqlite/sqlite3.c" PROPERTIES
    COMPILE_OPTIONS "-w;-fno-sanitize=all")
  if(NOT WIN32)
    find_package(Threads REQUIRED)
    target_link_libraries(fg_sqlite3 PRIVATE Threads::Threads ${CMAKE_DL_LIBS} m)
  endif()
  add_library(SQLite::SQLite3 ALIAS fg_sqlite3)

  add_library(fg_yyjson STATIC "${FINGRAIL_THIRD_PARTY_DIR}/yyjson/yyjson.c")
  target_include_directories(fg_yyjson SYSTEM PUBLIC "${FINGRAIL_THIRD_PARTY_DIR}/yyjson")
  set_source_files_properties("${FINGRAIL_THIRD_PARTY_DIR}/yyjson/yyjson.c" PROPERTIES
    COMPILE_OPTIONS "-w;-fno-sanitize=all")
  add_library(yyjson::yyjson ALIAS fg_yyjson)
else()
  find_package(SQLite3 REQUIRED)
  find_package(yyjson CONFIG REQUIRED)
endif()

# SQLITE_OPEN_EXRESCODE and sqlite_schema arrived in 3.37.
include(CheckCSourceCompiles)
get_target_property(_fg_sqlite_inc SQLite::SQLite3 INTERFACE_INCLUDE_DIRECTORIES)
set(CMAKE_REQUIRED_INCLUDES "${_fg_sqlite_inc}")
check_c_source_compiles("
#include <sqlite3.h>
#if SQLITE_VERSION_NUMBER < 3037000
#error too old
#endif
int main(void) { return SQLITE_OPEN_EXRESCODE == 0; }" FINGRAIL_SQLITE_RECENT_ENOUGH)
unset(CMAKE_REQUIRED_INCLUDES)
if(NOT FINGRAIL_SQLITE_RECENT_ENOUGH)
  message(FATAL_ERROR "SQLite 3.37 or newer is required")
endif()

if(FINGRAIL_BUILD_TESTS)
  # GoogleTest from its sources, so the MinGW build and the sanitized native build each get a
  # library compiled with their own flags.
  set(FINGRAIL_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory("${FINGRAIL_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
