// The picture macros a Dedir document's pictures call, served by the module that
// owns the picture's documents (the graphics module, loaded through the host's
// module table when first asked). A picture of any other kind, or one whose module
// cannot be loaded, gets 4106 ("no such function"), and Dedir shows it as an icon
// or the raster the host reads.
//
//   "WP_CREATE_INSTANCE$"      (task, picture type) -> handle
//   "WP_READ_INSTANCE_FILE$"   (handle, type, application, link, path)
//   "WP_READ_INSTANCE_BUFFER$" (handle, type, application, link, data)
//   "WP_GFX_READ_GR_BUFFER$"   (handle, graphics document text)
//   "WP_DESTROY_INSTANCE$"     (handle, type)
//   "WP_CREATE_INSET_OBJECT$"  (type, handle, 0, units) -> picture object
//   "WP_MEASURE_INSET_OBJECT$" (picture object) -> [units, [x, y, width, height]]
//   "WP_PAINT_INSET_OBJECT$"   (picture object, paint request, widget)
#pragma once

// Enters the macros once, each unless its name is already served; a name entered
// later takes its own entry.
void KvWPRegisterInsetMacros();
