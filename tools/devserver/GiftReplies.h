// The hall server's friend-gift replies: 364 is accepted (365, then 367), 366 too (367), 368 answers the
// sample friend already given a gift (369) and 370 the sample gift list (371).
#pragma once

#include "net/Package.h"

#include <nlohmann/json.hpp>

namespace devserver {

class WireServer;

// The request's fields for the log; null when the id is not a gift request.
nlohmann::ordered_json DecodeGiftRequest(bingo::Package& p);
// Sends the reply; false when the id is not a gift request.
bool HandleGiftRequest(WireServer& server, int connection, bingo::Package& p);
// The sample 371: three gifts from two friends.
bingo::Package SampleGiftList();

}  // namespace devserver
