#pragma once
// Documents opened one by one in a connected host, against a tracker that does the least the
// host's events allow.
namespace vrp::bench {

void DocumentsOpenedOneByOne(int rounds);

}  // namespace vrp::bench
