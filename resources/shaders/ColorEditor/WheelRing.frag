#version 440
// The hue ring: the hue of the pixel's wheel angle (counter-clockwise from the right, y down in the
// texture) at full saturation and half lightness, cut to the ring by the mask's alpha.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};
layout(binding = 1) uniform sampler2D maskSource;

// h, s, l in 0..1.
vec3 hsl2rgb(float h, float s, float l) {
    vec3 rgb = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return l + (rgb - 0.5) * s * (1.0 - abs(2.0 * l - 1.0));
}

// Twelve sectors of pi / 6 between the stop hues; whole turns kept.
float angleToHue(float angle) {
    const float turn = 6.28318;
    const float sector = 0.5235983;
    float stops[13] = float[13](0.0, 23.0, 34.0, 47.0, 60.0, 78.0, 117.0, 180.0, 208.0, 235.0, 277.0, 323.0, 360.0);
    float turns = 0.0;
    for (int i = 0; i < 4 && angle < 0.0; ++i) { angle += turn; turns -= 1.0; }
    for (int i = 0; i < 4 && angle > turn; ++i) { angle -= turn; turns += 1.0; }
    for (int k = 0; k < 12; ++k) {
        float low = float(k) * 3.14159 / 6.0;
        if (angle >= low && angle < low + sector) {
            return stops[k] + (stops[k + 1] - stops[k]) / sector * (angle - low) + 360.0 * turns;
        }
    }
    return angle / 3.14159 * 180.0;
}

void main() {
    vec2 v = vec2(0.5 - qt_TexCoord0.x, 0.5 - qt_TexCoord0.y);
    float hue = angleToHue(atan(v.y, -v.x));
    vec3 color = hsl2rgb(hue / 360.0, 1.0, 0.5);
    vec4 mask = texture(maskSource, qt_TexCoord0);
    fragColor = vec4(color * mask.rgb, mask.a) * qt_Opacity;
}
