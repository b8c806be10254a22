# QT_SANITIZE: empty, "address" (AddressSanitizer + UndefinedBehaviorSanitizer) or "thread".
set(QT_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")

if(QT_SANITIZE STREQUAL "address")
  set(qt_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(QT_SANITIZE STREQUAL "thread")
  set(qt_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT QT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QT_SANITIZE must be empty, address or thread")
endif()

if(qt_san_flags)
  add_compile_options(${qt_san_flags})
  add_link_options(${qt_san_flags})
endif()
