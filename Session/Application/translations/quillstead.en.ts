<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ActiveColorBuffer</name>
    <message>
        <source>Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorEditorMainPage</name>
    <message>
        <source>Complementary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to select a color harmony mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to select a color gradient.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn off visualization of the pinned color harmony mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn on visualization of the pinned color harmony mode.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorGradientsPage</name>
    <message>
        <source>Hue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors calculated from hue values around the current color&apos;s hue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A range of colors with decreasing saturation value calculated from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A range of colors with decreasing lightness value calculated from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Complementary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A range of complementary colors around the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A range of grayscale colors derived from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A list of previously used colors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Gradient %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User-defined gradient.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Gradient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorHarmonyPage</name>
    <message>
        <source>Complementary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays the complementary color calculated from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split Complementary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays the split complementary color calculated from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analogous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays the analogous colors calculated from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Triadic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays the triadic colors calculated from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tetradic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays the tetradic colors calculated from the current color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Harmony</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HexInputField</name>
    <message>
        <source>HEX #</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MultiColorRowItem</name>
    <message>
        <source>Select this set of colors.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RandomizePanel</name>
    <message>
        <source>Randomize HSL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Active Palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pinned Gradient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pin a gradient in the Color Editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a palette in the custom colors window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pin a gradient in the color editor window.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TpQColorEditorWindow</name>
    <message>
        <source>Color Picker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle Transparent Color</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserGradients</name>
    <message>
        <source>User-defined gradient.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select this set of colors.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
