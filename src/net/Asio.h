#pragma once
// asio without Boost.

#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
// The thread sanitizer does not model fences (GCC refuses them under -Werror); asio's
// scheduler orders its handlers with a mutex as well, which the sanitizer does see.
#if defined(__SANITIZE_THREAD__) && !defined(ASIO_DISABLE_FENCED_BLOCK)
#define ASIO_DISABLE_FENCED_BLOCK
#endif
#include <asio.hpp>
