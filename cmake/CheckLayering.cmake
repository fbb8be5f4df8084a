cmake_minimum_required(VERSION 3.21)
# Run as a test: cmake -DROOT=<source dir> -P CheckLayering.cmake
# Fails when a source file includes a module above its own: the libraries' link order catches
# calls, this catches header-only uses (inline functions, types) that the linker never sees.
# Each rule: folder, then the project folders its files may include; an entry "!folder" refuses a
# folder that an entry before it would allow. A file follows the rule of the deepest folder that
# holds it, so firmware/shelf has its own rule and not the firmware core's. The UF2 images (uf2/)
# sit below the devices; everything of firmware/ sits above them.
set(_rules
  "practice/text|platform practice/text"
  "practice/drills|platform keyboard practice/text practice/drills"
  "practice/round|platform storage keyboard practice/text practice/drills practice/round"
  "practice/progress|platform storage keyboard practice"
  "insights|platform storage keyboard practice insights"
  "platform|platform"
  "storage|platform storage"
  "keyboard|platform storage keyboard"
  "uf2|platform uf2"
  "devices|platform storage keyboard uf2 devices"
  "firmware|platform uf2 firmware !firmware/shelf !firmware/flashing !firmware/win32"
  "firmware/shelf|platform storage uf2 firmware !firmware/flashing !firmware/win32"
  "firmware/flashing|platform storage keyboard uf2 firmware devices !firmware/win32"
  "firmware/win32|platform storage keyboard uf2 firmware devices")
set(_project_folders apps bench devices firmware fuzz insights keyboard platform practice storage uf2)
set(_rule_folders "")
foreach(_rule IN LISTS _rules)
  string(REGEX MATCH "^[^|]+" _folder "${_rule}")
  list(APPEND _rule_folders "${_folder}")
endforeach()
set(_faults "")
foreach(_rule IN LISTS _rules)
  string(REPLACE "|" ";" _parts "${_rule}")
  list(GET _parts 0 _folder)
  list(GET _parts 1 _allowed)
  string(REPLACE " " ";" _allowed "${_allowed}")
  set(_denied "")
  foreach(_a IN LISTS _allowed)
    if(_a MATCHES "^!(.*)")
      list(APPEND _denied "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(FILTER _allowed EXCLUDE REGEX "^!")
  file(GLOB_RECURSE _files "${ROOT}/${_folder}/*.h" "${ROOT}/${_folder}/*.cc")
  foreach(_file IN LISTS _files)
    # A deeper folder with a rule of its own judges this file.
    file(RELATIVE_PATH _rel "${ROOT}" "${_file}")
    set(_deeper FALSE)
    foreach(_other IN LISTS _rule_folders)
      string(LENGTH "${_other}" _other_length)
      string(LENGTH "${_folder}" _folder_length)
      if(_other_length GREATER _folder_length AND _rel MATCHES "^${_other}/")
        set(_deeper TRUE)
      endif()
    endforeach()
    if(_deeper)
      continue()
    endif()
    file(STRINGS "${_file}" _includes REGEX "^#include [\"<]")
    foreach(_line IN LISTS _includes)
      if(_line MATCHES "^#include \"([a-z_]+(/[a-z0-9_]+)?)/")
        set(_target_dir "${CMAKE_MATCH_1}")
        string(REGEX MATCH "^[a-z_]+" _top "${_target_dir}")
        if(NOT _top IN_LIST _project_folders)
          continue()
        endif()
        set(_ok FALSE)
        foreach(_a IN LISTS _allowed)
          if(_target_dir STREQUAL _a OR _target_dir MATCHES "^${_a}/" OR _top STREQUAL _a)
            set(_ok TRUE)
          endif()
        endforeach()
        foreach(_d IN LISTS _denied)
          if(_target_dir STREQUAL _d OR _target_dir MATCHES "^${_d}/")
            set(_ok FALSE)
          endif()
        endforeach()
        if(NOT _ok)
          file(RELATIVE_PATH _rel "${ROOT}" "${_file}")
          list(APPEND _faults "${_rel}: ${_line}")
        endif()
      elseif(_line MATCHES "^#include <(windows|winuser|cfgmgr32|setupapi|d2d1|dwrite|imm)\\.h>"
             AND NOT _file MATCHES "/win32/")
        file(RELATIVE_PATH _rel "${ROOT}" "${_file}")
        list(APPEND _faults "${_rel}: ${_line} (Windows headers belong under win32/)")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_faults)
  string(REPLACE ";" "\n  " _text "${_faults}")
  message(FATAL_ERROR "includes that run the wrong way:\n  ${_text}")
endif()
