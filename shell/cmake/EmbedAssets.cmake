# corvessa_embed_assets(<target> <web dir> [SYMBOL <name>] [QUALITY <0-11>])
#
# Makes <target>, a static library holding the asset table of <web dir> as constant data: the generator writes a
# blob and an assembler file pulls it in with .incbin, so the bytes never pass through the C++ front end. The data
# is bracketed by the symbols <name> and <name>_end (default corvessa_web_assets):
#   extern "C" const std::uint8_t corvessa_web_assets[], corvessa_web_assets_end[];
# The table is regenerated whenever a file under <web dir> changes, appears or disappears.
set(CORVESSA_ASSET_QUALITY 11 CACHE STRING "Brotli quality (0-11) for the embedded asset table")

function(corvessa_embed_assets target dir)
  cmake_parse_arguments(ARG "" "SYMBOL;QUALITY" "" ${ARGN})
  if(NOT ARG_SYMBOL)
    set(ARG_SYMBOL corvessa_web_assets)
  endif()
  if(NOT DEFINED ARG_QUALITY)
    set(ARG_QUALITY ${CORVESSA_ASSET_QUALITY})
  endif()
  get_filename_component(dir "${dir}" ABSOLUTE)
  if(NOT EXISTS "${dir}/index.html")
    message(FATAL_ERROR "corvessa_embed_assets: ${dir} has no index.html")
  endif()

  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(blob "${out}/assets.bin")
  # The list changes when a file appears or disappears; a removal alone would leave every input older than the blob.
  # Written only when it differs, and not through file(CONFIGURE): names such as "@scope/pkg" must stay as they are.
  list(JOIN inputs "\n" listing)
  set(previous "")
  if(EXISTS "${out}/inputs.txt")
    file(READ "${out}/inputs.txt" previous)
  endif()
  if(NOT previous STREQUAL listing)
    file(WRITE "${out}/inputs.txt" "${listing}")
  endif()
  add_custom_command(
    OUTPUT "${blob}"
    COMMAND asset_table_gen --quality ${ARG_QUALITY} "${dir}" "${blob}"
    DEPENDS asset_table_gen "${out}/inputs.txt" ${inputs}
    COMMENT "Embedding the web build ${dir}"
    VERBATIM)

  file(CONFIGURE OUTPUT "${out}/assets.S" @ONLY CONTENT [=[
    .section .rodata.@ARG_SYMBOL@,"a",@progbits
    .balign 16
    .globl @ARG_SYMBOL@
    .type @ARG_SYMBOL@, @object
@ARG_SYMBOL@:
    .incbin "@blob@"
    .globl @ARG_SYMBOL@_end
@ARG_SYMBOL@_end:
    .size @ARG_SYMBOL@, @ARG_SYMBOL@_end - @ARG_SYMBOL@
    .section .note.GNU-stack,"",@progbits
]=])
  set_source_files_properties("${out}/assets.S" PROPERTIES OBJECT_DEPENDS "${blob}")
  add_library(${target} STATIC "${out}/assets.S" "${blob}")
endfunction()
