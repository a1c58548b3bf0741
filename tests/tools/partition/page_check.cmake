# Scheme 219's own bad-block detection when devices are programmed again: a first job with scheme
# 0 on Skt2 alone writes an image whose main byte 0 of page 1 reads "A" in blocks 2 and 5; then
# scheme 219 with "bad block detection" = 1 runs on all four sockets over the same devices. The
# page check finds blocks 2 and 5 bad on Skt2 only, partition 1 skips them there, and the dump of
# Skt2 shows each logical block (its letter at byte 1 of page 0) where the skip puts it and the
# two marked blocks untouched. -DPROGSIM=path -DDIR=folder -DSETTINGS=file
cmake_policy(VERSION 3.16)
set(first ${DIR}/page_check_first.bin)
set(second ${DIR}/page_check_second.bin)
set(dev ${DIR}/page_check.dev)
set(raw ${DIR}/page_check.raw)
file(REMOVE ${dev} ${raw})

string(ASCII 255 ff)
string(REPEAT "${ff}" 2112 page)
string(REPEAT "${ff}" 2111 tail)
string(REPEAT "${page}" 62 pages62)
string(REPEAT "${page}" 63 pages63)
string(REPEAT "${page}" 64 block)
set(marked "${page}A${tail}${pages62}")
file(WRITE ${first} "${block}${block}${marked}${block}${block}${marked}${block}${block}")
# The second image: block b's pages carry the letter a + b at byte 1, FFh elsewhere (so that the
# page check at power-down finds nothing new).
set(image "")
foreach(letter a b c d e f g h)
  string(APPEND image "${ff}${letter}" )
  string(SUBSTRING "${tail}" 1 -1 rest)
  string(APPEND image "${rest}${pages63}")
endforeach()
file(WRITE ${second} "${image}")

execute_process(COMMAND ${PROGSIM} run --scheme 0 --sockets 2 --image ${first} --devices ${dev}
                        power-up erase program verify power-down
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "first job: exit status ${rc}\n${out}${err}")
endif()
# Page 1 alone is checked, which keeps the two scans (power-up, power-down) short.
execute_process(COMMAND ${PROGSIM} run --scheme 219 --settings ${SETTINGS} --set "bad block detection=1"
                        --set "BBM location Page within Block=1" --set "BBM location Pages=1" --image ${second}
                        --devices ${dev} power-up erase program verify power-down
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(want "In page #1 to #1.*BBM Use BBMARK_PAGECHECK BB mark style.*Skt4 bad blocks= < 0>.*Skt3 bad blocks= < 0>.*Skt2 bad blocks= < 2> 2, 5,.*Skt1 bad blocks= < 0>.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
if(NOT rc EQUAL 0 OR NOT "${out}" MATCHES "${want}")
  message(FATAL_ERROR "second job: exit status ${rc}\n${out}${err}")
endif()

execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket 2 --out ${raw} --blocks 0-9 RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump: exit status ${rc}\n${err}")
endif()
# Physical blocks 0 to 9 of Skt2: logical 0 .. 7 on 0, 1, 3, 4, 6, 7, 8, 9; blocks 2 and 5 as the
# first job left them.
set(expect "a;b;marked;c;d;marked;e;f;g;h")
foreach(phys RANGE 9)
  list(GET expect ${phys} want)
  math(EXPR at "${phys} * 135168")
  file(READ ${raw} head OFFSET ${at} LIMIT 2 HEX)
  math(EXPR at1 "${at} + 2112")
  file(READ ${raw} page1 OFFSET ${at1} LIMIT 1 HEX)
  if(want STREQUAL "marked")
    set(ok FALSE)
    if(head STREQUAL "ffff" AND page1 STREQUAL "41")
      set(ok TRUE)
    endif()
  else()
    string(HEX "${want}" letter)
    set(ok FALSE)
    if(head STREQUAL "ff${letter}")
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    message(FATAL_ERROR "Skt2 block ${phys}: page 0 begins ${head}, page 1 ${page1}; expected ${want}")
  endif()
endforeach()
