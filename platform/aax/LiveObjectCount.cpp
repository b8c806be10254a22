/*
 * Keeps one process-wide atomic count, raised by each LiveObject while it lives.
 */
#include "platform/aax/LiveObjectCount.h"

#include <atomic>

namespace qt::aax {

namespace {

std::atomic<int> gLiveObjects{0};

}  // namespace

LiveObject::LiveObject() { gLiveObjects.fetch_add(1); }

LiveObject::~LiveObject() { gLiveObjects.fetch_sub(1); }

int LiveObjectCount() { return gLiveObjects.load(); }

}  // namespace qt::aax
