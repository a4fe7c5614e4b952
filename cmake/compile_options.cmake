# Every warning is an error, in every target of the project.
add_compile_options(-Wall -Wextra -Wshadow -Wpedantic -Werror)
# No path of the machine that built it in a program: the same sources give the
# same bytes in any folder.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
