# Fails when a folder outside platform/ includes Qt, TagLib or nlohmann headers. Qt's headers are
# out of the compiler's reach there already (platform links Qt PRIVATE); TagLib's and nlohmann's
# sit in /usr/include, where the compiler finds them anyway, so this check holds that line, and
# names a Qt include plainly instead of leaving it to a missing-file error.
# A Qt header is one in a Qt module folder (<QtCore/QString>, <QtWidgets>), one whose name a Qt
# module folder holds (<QString>, <qstring.h>, <qglobal.h>), or a class header of a module that is
# not installed here (<QQuickItem>). A header of the project itself is never one, whatever its name.
# Run as: cmake -DROOT=<source dir> [-DQT_HEADERS=<Qt's include folder>] -P CheckLayering.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/app/* ${ROOT}/playlist/* ${ROOT}/settings/* ${ROOT}/controls/* ${ROOT}/mainwindow/*
     ${ROOT}/net/* ${ROOT}/backend/* ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h)

# Every header name that Qt's module folders hold, as a list to look names up in.
set(qt_names "")
if(QT_HEADERS AND IS_DIRECTORY ${QT_HEADERS})
  file(GLOB qt_files LIST_DIRECTORIES false RELATIVE ${QT_HEADERS} ${QT_HEADERS}/Qt*/*)
  foreach(f ${qt_files})
    get_filename_component(n ${f} NAME)
    list(APPEND qt_names ${n})
  endforeach()
  list(REMOVE_DUPLICATES qt_names)
endif()

function(is_qt_header name result)
  set(${result} FALSE PARENT_SCOPE)
  if(name MATCHES "^Qt[A-Za-z0-9]*(/|$)" OR name MATCHES "^Q[A-Z][A-Za-z0-9]*$")
    set(${result} TRUE PARENT_SCOPE)
  elseif(NOT name MATCHES "/")
    list(FIND qt_names "${name}" at)
    if(at GREATER -1)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(offending "")
foreach(f ${sources})
  if(f MATCHES "\\.(cpp|h)$")
    get_filename_component(here ${ROOT}/${f} DIRECTORY)
    file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(name ${CMAKE_MATCH_1})
      if(EXISTS ${here}/${name} OR EXISTS ${ROOT}/${name} OR EXISTS ${ROOT}/tests/${name}
         OR EXISTS ${ROOT}/platform/${name})
        continue()  # a header of ours
      endif()
      set(bad FALSE)
      if(name MATCHES "^(taglib|nlohmann)/")
        set(bad TRUE)
      else()
        is_qt_header("${name}" bad)
      endif()
      if(bad)
        list(APPEND offending "${f}: ${line}")
      endif()
    endforeach()
  endif()
endforeach()
if(offending)
  list(JOIN offending "\n  " text)
  message(FATAL_ERROR "Only platform/ may include Qt, TagLib or nlohmann headers:\n  ${text}")
endif()
