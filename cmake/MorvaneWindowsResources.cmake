# What the resource scripts of the Windows programs share: the program icon and the version.
#
#   morvane_icon_resources(OUT FIRST_ID)
#
# sets OUT to the resource script lines of the icon group 1: one image per size of
# resources/icons (16 to 256 pixels, PNG with transparency), as images FIRST_ID, FIRST_ID + 1, …
set(MORVANE_ICON_SIZES 16 24 32 48 64 128 256)
set(MORVANE_ICON_DIR ${PROJECT_SOURCE_DIR}/resources/icons)

function(morvane_icon_resources out first_id)
  set(images "")
  set(entries "")
  set(id ${first_id})
  set(count 0)
  set(files "")
  foreach(size IN LISTS MORVANE_ICON_SIZES)
    set(file ${MORVANE_ICON_DIR}/morvane-${size}.png)
    file(SIZE ${file} bytes)
    if(size EQUAL 256)
      set(side 0)  # 0 stands for 256
    else()
      set(side ${size})
    endif()
    string(APPEND images "${id} 3 \"${file}\"\n")
    # width and height (one byte each), no palette, reserved, one plane, 32 bits, size, image id
    math(EXPR packed "${side} + ${side} * 256")
    string(APPEND entries "  ${packed}, 0, 1, 32, ${bytes}L, ${id},\n")
    list(APPEND files ${file})
    math(EXPR id "${id} + 1")
    math(EXPR count "${count} + 1")
  endforeach()
  string(REGEX REPLACE ",\n$" "\n" entries "${entries}")
  set(${out}
      "${images}1 14\nBEGIN\n  0, 1, ${count},\n${entries}END\n"
      PARENT_SCOPE)
  set(${out}_FILES ${files} PARENT_SCOPE)
endfunction()
