// Pixel and colour functions shared by the bitmap and colour code: bit reversal of a
// byte, the index of an RGB value in the 125-colour cube (5 levels per channel), and
// RGB/CMYK conversion with 8-bit components; HSV conversions (hue in 255ths of a
// turn) and the washed-out colour of a counter-shadow.
#pragma once

struct NamedColor;

unsigned char BitSpin(unsigned char byte);
// With set non-zero only stores divisor and mode; otherwise writes the cube index
// of (red, green, blue) under the stored settings (index 0 while no divisor is set).
void KvSet125PixVal(unsigned char* out, int mode, int red, int green, int blue, int divisor, int set);
// depth 8: the components are 16-bit values and are reduced to their high byte.
void rgb2cmyk(int red, int green, int blue, int* cyan, int* magenta, int* yellow, int* black, int depth);
void cmyk2rgb(int cyan, int magenta, int yellow, int black, int* red, int* green, int* blue);
void rgb_to_hsv(int r, int g, int b, int* h, int* s, int* v);
void hsv_to_rgb(int h, int s, int v, int* r, int* g, int* b);
void GetWashoutColor(const NamedColor* entry, NamedColor* out);
