#version 440
// The saturation/lightness diamond of one hue: saturation across the whole square, lightness from top
// (white) to bottom (black), the corners outside the diamond discarded.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float activeHue;
};

vec3 hsl2rgb(float h, float s, float l) {
    vec3 rgb = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return l + (rgb - 0.5) * s * (1.0 - abs(2.0 * l - 1.0));
}

float rowSize(float p) { return p <= 0.5 ? p / 0.5 : 1.0 - (p - 0.5) / 0.5; }
float rowEdge(float p) { return (1.0 - rowSize(p)) * 0.5; }

void main() {
    float x = qt_TexCoord0.x;
    float y = qt_TexCoord0.y;
    if (y < 0.5) {
        if (y < rowEdge(x)) discard;
    } else if (y > rowEdge(x) + rowSize(x)) {
        discard;
    }
    fragColor = vec4(hsl2rgb(activeHue, x, 1.0 - y), qt_Opacity);
}
