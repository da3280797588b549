#include "kelstate.h"

#include <cstring>
#include <unordered_map>

namespace {
// By the context's uid, which is never reused, so that a freed context's state is
// never taken for a new one's.
std::unordered_map<int32_t, SSKelUiState>& states() {
  static std::unordered_map<int32_t, SSKelUiState> all;
  return all;
}
}  // namespace

SSKelUiState& ssKelUiState(SSX* ctx) { return states()[ctx->uid]; }

void ssKelDropUiState(SSX* ctx) { states().erase(ctx->uid); }

std::string ssKelCut(const char* text, size_t room) {
  if (!text) return {};
  return std::string(text, strnlen(text, room));
}
