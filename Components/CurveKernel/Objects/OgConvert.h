#pragma once
// Conversion of any spline or curve into one new curve or one new spline that the caller owns, checked
// when the kernel's result checking is on.

struct og_curve;
struct og_spline;

// A new curve from a spline (a lone copy) or a curve (a copy), its form determined and split at its
// tangent corners. 0 with the curve (or with null when the copy failed); -1 no output, -2 null object,
// -3 another class, -9 the form could not be determined, -99 the result failed its check.
int og_object_to_curve(void* obj, og_curve** curve);
// A new spline: a copy of a spline, or the joined splines of the object converted to a curve. 0 with
// the spline; 1 with the spline when its only fault is a tangent corner (check rule 31); -1 no output,
// -2 null object, -3 the conversion failed, -99 the result failed its check.
int og_object_to_spline(void* obj, og_spline** spline);
