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
// asio picks its aligned allocation from the standard library's configuration, which only
// exists once a standard header has been read: without this, translation units that include
// asio first free with operator delete what the others allocate with aligned_alloc.
#include <cstddef>
#include <asio.hpp>
