#pragma once
// The slider mappings of the brush editor's rows. Each takes (x, minimum, maximum) and answers in value
// units, so that a slider runs from the minimum to the maximum whatever the curve.
//
// The size pair, for size rows whose maximum is 500 or more: 200 steps of (maximum − minimum) / 200, the
// first half of the slider covering the first 10 % of the range, the next quarter the next 10 %, the next
// eighth 30 % and the last eighth 50 %. The scale pair: the middle of the slider stands for 1, linear
// from the minimum to 1 below it and from 1 to the maximum above it.

float brushSizeSliderToValue(float position, float minimum, float maximum);
float brushSizeValueToSlider(float value, float minimum, float maximum);
float scaleSliderToValue(float position, float minimum, float maximum);
float scaleValueToSlider(float value, float minimum, float maximum);
