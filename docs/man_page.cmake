# Writes a man page as installed: @VESPHOLO_HELP_DIR@ replaced by HELP_DIR
# and @VESPHOLO_VERSION@ by VERSION (and nothing else: the pages speak of
# @-codes), then gzip -9n.
#   cmake -DINPUT=page.1 -DOUTPUT=page.1.gz -DHELP_DIR=dir -DVERSION=2.1.0 -DGZIP=gzip
#         -P man_page.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${INPUT}" text)
string(REPLACE "@VESPHOLO_HELP_DIR@" "${HELP_DIR}" text "${text}")
string(REPLACE "@VESPHOLO_VERSION@" "${VERSION}" text "${text}")
get_filename_component(name "${INPUT}" NAME)
set(filled "${OUTPUT}.filled")
file(WRITE "${filled}" "${text}")
execute_process(COMMAND "${GZIP}" -9 -n -c "${filled}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
file(REMOVE "${filled}")
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip failed on ${name}: ${status}")
endif()
