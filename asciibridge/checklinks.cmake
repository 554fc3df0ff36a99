# Fails the build when the bridge library needs a library other than Qt Core
# and the C/C++ runtime (and, in the sanitizer build only, the sanitizer
# runtimes). Run after linking: cmake -DLIBRARY=... -DOBJDUMP=... [-DSANITIZE=ON] -P
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cannot read ${LIBRARY}")
endif()
set(_allowed "^(libQt5Core\\.so|libstdc\\+\\+\\.so|libm\\.so|libgcc_s\\.so|libc\\.so|libpthread\\.so|ld-linux)")
if(SANITIZE)
  set(_allowed "${_allowed}|^(libasan\\.so|libubsan\\.so)")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" _needed "${_dump}")
foreach(_line IN LISTS _needed)
  string(REGEX REPLACE "NEEDED +" "" _lib "${_line}")
  string(STRIP "${_lib}" _lib)
  if(NOT _lib MATCHES "${_allowed}")
    message(FATAL_ERROR "AsciiBridge must link Qt Core only, but needs ${_lib}")
  endif()
endforeach()
