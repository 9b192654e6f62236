# korvan_folder(NAME [LIBS ...]): the object library of one folder under source/.
# Every .cpp of the folder except main.cpp belongs to it; its public header is
# source/NAME/NAME.h, included by other folders as "NAME/NAME.h".
set(KORVAN_OBJECT_LIBS "" CACHE INTERNAL "")
set(KORVAN_LINK_LIBS "" CACHE INTERNAL "")

function(korvan_folder name)
  cmake_parse_arguments(KF "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_library(korvan_${name} OBJECT ${sources})
  target_include_directories(korvan_${name} PUBLIC "${PROJECT_SOURCE_DIR}/source")
  if(KF_LIBS)
    target_link_libraries(korvan_${name} PUBLIC ${KF_LIBS})
  endif()
  set(KORVAN_OBJECT_LIBS ${KORVAN_OBJECT_LIBS} korvan_${name} CACHE INTERNAL "")
  set(KORVAN_LINK_LIBS ${KORVAN_LINK_LIBS} ${KF_LIBS} CACHE INTERNAL "")
endfunction()
