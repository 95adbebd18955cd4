# Run as a test (cmake -DVERSION=... -DSOURCE=... -P version_check.cmake): the manual page's
# title line and the Debian package's changelog name the program's version, the one
# project() gives, so a new version cannot leave either behind.
file(STRINGS ${SOURCE}/src/app/qcreview.1 title REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT title MATCHES "\"qcreview ${VERSION}\"")
  message(FATAL_ERROR "src/app/qcreview.1: ${title} does not name qcreview ${VERSION}")
endif()
file(STRINGS ${SOURCE}/debian/changelog entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^qcreview \\(${VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog: ${entry} is not version ${VERSION}")
endif()
