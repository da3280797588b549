// The inset macros a sheet's placed objects call, served by the modules that own the
// documents: the graphics module for pictures, the Dedir module for its documents,
// each loaded through the host's module table when first asked. An object of any
// other application, or one whose module cannot be loaded, gets 4106 ("no such
// function") and shows as an empty frame.
//
//   "ss_insert_inset$"     (task uid, file, application, document type, picture
//                           flag) -> [filter macro, macro, application, descriptor]
//   "ss_ins_read_file$"    (instance, file, application, document type, filter,
//                           picture flag)
//   "ss_ins_read_buffer$"  (application, instance, bytes, document type, filter)
//   "measure_inset_object$" (descriptor) -> [units, [width, height]]
//   "paint_inset_object$"  (drawable, descriptor, inset data)
//   "destroy_graphic$", "wp_destory_instance$" ([instance])
//   "gfx_chart_get_charts@" (instance) -> the names of the graphic's charts
//   "ss_gfx_object_get_extent$" (instance, chart name) -> [x1, y1, x2, y2] in mils
#pragma once

// Enters the macros once, each unless its name is already served; a name entered
// later takes its own entry.
void KvSSRegisterInsetMacros();
