# Names every text of resources/texts.tsv ("id<TAB>name<TAB>text" lines) as an enumerator of
# fg::TextId in <build>/generated/platform/text_ids.h. Code names texts only through it, so a text
# that does not exist fails to compile. Editing the table configures the build again; the header is
# rewritten only when a number or a name changed, so a changed wording rebuilds nothing else.
set(_tsv "${PROJECT_SOURCE_DIR}/resources/texts.tsv")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tsv}")
file(READ "${_tsv}" _table)
# Only numbers and names are taken, never the texts, which may hold characters CMake lists split on.
string(REGEX MATCHALL "(^|\n)[^\n\t]+(\t[^\n\t]*)?" _heads "${_table}")
set(_enumerators "")
set(_ids "")
set(_names "")
foreach(_head IN LISTS _heads)
  string(REGEX REPLACE "^\n" "" _head "${_head}")
  if(NOT _head MATCHES "^([1-9][0-9]*)\t(kText[A-Z][A-Za-z0-9]*)$")
    message(FATAL_ERROR "${_tsv}: a line begins \"${_head}\"; expected \"id<TAB>kTextName<TAB>text\"")
  endif()
  set(_id "${CMAKE_MATCH_1}")
  set(_name "${CMAKE_MATCH_2}")
  if(_id IN_LIST _ids OR _name IN_LIST _names)
    message(FATAL_ERROR "${_tsv}: ${_id} or ${_name} is there twice")
  endif()
  list(APPEND _ids "${_id}")
  list(APPEND _names "${_name}")
  string(APPEND _enumerators "  ${_name} = ${_id},\n")
endforeach()
set(FINGRAIL_TEXT_ENUMERATORS "${_enumerators}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/text_ids.h.in" "${PROJECT_BINARY_DIR}/generated/platform/text_ids.h" @ONLY)
