# The desktop entry: a .desktop file that registers the program for the deep-link schemes of the application
# context, and its icons. Names and schemes come from shell/config/corvessa.conf.json, so they are written once.
#
# corvessa_stage_desktop_entry(<program path> <output folder>) writes, under <output folder>:
#   applications/<identifier>.desktop
#   icons/hicolor/<N>x<N>/apps/<identifier>.png
# laid out like an XDG data folder, so the tree is copied as it stands into ~/.local/share or <prefix>/share.
#
# Script mode (scripts/desktop-entry.sh):
#   cmake -DPROGRAM=<path> -DOUT=<folder> -P shell/packaging/desktop_entry.cmake
cmake_minimum_required(VERSION 3.25)

set(_corvessa_packaging_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_corvessa_root "${CMAKE_CURRENT_LIST_DIR}/../..")

# Exec= takes a command line, not a path: quote what the desktop-entry rules reserve, then escape for the
# string value (backslashes doubled) and for the field codes (% doubled).
function(_corvessa_desktop_exec_quote path out)
  if(path MATCHES "[\n\r]")
    message(FATAL_ERROR "desktop entry: the program path holds a line break: ${path}")
  endif()
  if(path MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" quoted "${path}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    set(quoted "\"${quoted}\"")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
  else()
    set(quoted "${path}")
  endif()
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

function(corvessa_stage_desktop_entry program out)
  set(config "${_corvessa_root}/shell/config/corvessa.conf.json")
  file(READ "${config}" json)
  string(JSON identifier GET "${json}" identifier)
  string(JSON name GET "${json}" productName)
  string(JSON comment ERROR_VARIABLE no_comment GET "${json}" package description)
  if(no_comment)
    set(comment "${name}")
  endif()
  string(JSON count LENGTH "${json}" plugins deep-link desktop schemes)
  if(count EQUAL 0)
    message(FATAL_ERROR "desktop entry: ${config} names no deep-link scheme")
  endif()
  set(mime "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON scheme GET "${json}" plugins deep-link desktop schemes ${i})
    if(NOT scheme MATCHES "^[a-z][a-z0-9.+-]*$")
      message(FATAL_ERROR "desktop entry: \"${scheme}\" is no URL scheme")
    endif()
    string(APPEND mime "x-scheme-handler/${scheme};")
  endforeach()
  if(NOT identifier MATCHES "^[A-Za-z0-9_.-]+$")
    message(FATAL_ERROR "desktop entry: \"${identifier}\" is no desktop file name")
  endif()

  set(DESKTOP_NAME "${name}")
  set(DESKTOP_COMMENT "${comment}")
  _corvessa_desktop_exec_quote("${program}" DESKTOP_EXEC)
  set(DESKTOP_ICON "${identifier}")
  set(DESKTOP_MIME_TYPES "${mime}")
  configure_file("${_corvessa_packaging_dir}/corvessa.desktop.in" "${out}/applications/${identifier}.desktop" @ONLY)

  # The web client's icons are the product mark; the desktop gets the sizes it has.
  foreach(size 192 512)
    file(MAKE_DIRECTORY "${out}/icons/hicolor/${size}x${size}/apps")
    file(COPY_FILE "${_corvessa_root}/public/icon-${size}.png" "${out}/icons/hicolor/${size}x${size}/apps/${identifier}.png"
      ONLY_IF_DIFFERENT)
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT PROGRAM OR NOT OUT)
    message(FATAL_ERROR "usage: cmake -DPROGRAM=<path> -DOUT=<folder> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  corvessa_stage_desktop_entry("${PROGRAM}" "${OUT}")
endif()
