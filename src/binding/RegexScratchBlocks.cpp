// Only in builds with the thread sanitizer. Boost.Regex hands its scratch blocks from thread to thread through a
// lock-free cache in its compiled library, where the sanitizer cannot see the hand-over and so reports each reuse as a
// race. With the blocks taken from the heap instead, matching is checked like all other code.

#include <new>

#include <boost/regex.hpp>

namespace boost::BOOST_REGEX_DETAIL_NS {

void* get_mem_block() { return ::operator new(BOOST_REGEX_BLOCKSIZE); }
void put_mem_block(void* block) { ::operator delete(block); }

}  // namespace boost::BOOST_REGEX_DETAIL_NS
