#pragma once
// A small solid-colour PNG picture, made without any image library.

#include <cstdint>
#include <string>

namespace fakeframesdata {

// A width x height RGB picture of one colour with a darker frame.
std::string solidPng(int width, int height, uint32_t rgb);

} // namespace fakeframesdata
