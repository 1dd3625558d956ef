# Fails when a folder outside platform/ includes Qt, TagLib or nlohmann headers. Qt's own headers
# are out of reach there already (platform links Qt PRIVATE); TagLib's and nlohmann's sit in
# /usr/include, where the compiler finds them anyway, so this check holds that line.
# Run as: cmake -DROOT=<source dir> -P CheckLayering.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/app/* ${ROOT}/playlist/* ${ROOT}/settings/* ${ROOT}/controls/* ${ROOT}/mainwindow/*
     ${ROOT}/net/* ${ROOT}/backend/* ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h)
set(offending "")
foreach(f ${sources})
  if(f MATCHES "\\.(cpp|h)$")
    file(STRINGS ${ROOT}/${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](taglib/|nlohmann/|Qt|Q[A-Z])")
    foreach(h ${hits})
      list(APPEND offending "${f}: ${h}")
    endforeach()
  endif()
endforeach()
if(offending)
  list(JOIN offending "\n  " text)
  message(FATAL_ERROR "Only platform/ may include Qt, TagLib or nlohmann headers:\n  ${text}")
endif()
