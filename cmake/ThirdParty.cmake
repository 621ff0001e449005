# Third-party code prepared by scripts/setup: SQLite's amalgamation (from
# Debian's source package) and GoogleTest (from Debian's googletest sources).
set(NORVALE_THIRD_PARTY_DIR "${CMAKE_SOURCE_DIR}/build/third_party" CACHE PATH
    "Folder where scripts/setup prepared the third-party sources")

set(NORVALE_SQLITE_DIR "${NORVALE_THIRD_PARTY_DIR}/sqlite")
if(NOT EXISTS "${NORVALE_SQLITE_DIR}/sqlite3.c")
    message(FATAL_ERROR "SQLite amalgamation missing in ${NORVALE_SQLITE_DIR}: run scripts/setup")
endif()
add_library(sqlite3 STATIC "${NORVALE_SQLITE_DIR}/sqlite3.c")
target_include_directories(sqlite3 SYSTEM PUBLIC "${NORVALE_SQLITE_DIR}")
target_compile_definitions(sqlite3 PUBLIC SQLITE_THREADSAFE=1
                           PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
target_compile_options(sqlite3 PRIVATE -w -O2)

if(NORVALE_BUILD_TESTS)
    set(NORVALE_GOOGLETEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${NORVALE_GOOGLETEST_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()
