# The newest entry of the Debian changelog and of the AppStream releases is the project's VERSION,
# so that a version bump cannot leave either behind.
file(STRINGS ${CHANGELOG} first_line LIMIT_COUNT 1)
string(REGEX MATCH "^pelorix \\(([^)]*)\\)" _ "${first_line}")
set(changelog_version "${CMAKE_MATCH_1}")
file(READ ${METAINFO} metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${metainfo}")
set(metainfo_version "${CMAKE_MATCH_1}")
if(NOT changelog_version STREQUAL VERSION OR NOT metainfo_version STREQUAL VERSION)
  message(FATAL_ERROR "the project is ${VERSION}; the changelog's newest entry is "
                      "'${changelog_version}', the metainfo's newest release '${metainfo_version}'")
endif()
