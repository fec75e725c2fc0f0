# The version of this build, worked out at every build (cmake -P): the
# project's version, then the number of commits and the commit itself as
# git describes it, so that each commit of main gives a higher version than
# the one before, as Debian compares them:
#   0.1.0+git253.g653202f        a build of commit 653202f, 253 commits in
#   0.1.0+git253.g653202f.dirty  the same with uncommitted changes
#   0.1.0                        outside a git checkout
# Writes generated/pedweb/Version.cpp (the programs' version), version.txt
# (the packages') and the packages' changelog, each only when it changes.
# Inputs: SOURCE_DIR, BINARY_DIR, PROJECT_VERSION.
set(version ${PROJECT_VERSION})
set(commit "")
set(date "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-list --count HEAD
                  OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE count_status ERROR_QUIET)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty=.dirty --abbrev=7
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE described_status ERROR_QUIET)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} show -s --format=%cD HEAD
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(count_status EQUAL 0 AND described_status EQUAL 0 AND count MATCHES "^[0-9]+$")
    # A tag's name in front of the commit (v0.1.0-4-g653202f) is left out:
    # the project's version already says it.
    string(REGEX REPLACE "^.*-g" "" described "${described}")
    set(commit ${described})
    set(version "${PROJECT_VERSION}+git${count}.g${described}")
  endif()
endif()
if(date STREQUAL "")
  set(date "Thu, 01 Jan 2026 00:00:00 +0000")
endif()

function(write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

write_if_changed(${BINARY_DIR}/generated/pedweb/Version.cpp
"// Generated at build time by cmake/BuildVersion.cmake.
#include \"pedweb/Version.h\"

namespace pedweb {

const std::string_view kVersion = \"${version}\";

}  // namespace pedweb
")
write_if_changed(${BINARY_DIR}/generated/version.txt "${version}")

set(PEDWEB_VERSION ${version})
set(PEDWEB_COMMIT ${commit})
set(PEDWEB_DATE ${date})
configure_file(${SOURCE_DIR}/packaging/changelog.in ${BINARY_DIR}/packaging/changelog.new @ONLY)
file(READ ${BINARY_DIR}/packaging/changelog.new changelog)
if(NOT EXISTS ${BINARY_DIR}/packaging/changelog.Debian.gz OR NOT EXISTS ${BINARY_DIR}/packaging/changelog)
  set(old_changelog "")
else()
  file(READ ${BINARY_DIR}/packaging/changelog old_changelog)
endif()
if(NOT old_changelog STREQUAL changelog)
  file(WRITE ${BINARY_DIR}/packaging/changelog "${changelog}")
  # Compressed as Debian wants it: gzip -9 without a time stamp.
  execute_process(COMMAND gzip -9nc ${BINARY_DIR}/packaging/changelog
                  OUTPUT_FILE ${BINARY_DIR}/packaging/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
endif()
