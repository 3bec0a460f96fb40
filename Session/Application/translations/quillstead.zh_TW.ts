<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ActiveColorBuffer</name>
    <message>
        <source>Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.</source>
        <translation>顯示目前使用的色彩。變更色彩時，左側顯示新色彩，右側顯示舊色彩以供對照。</translation>
    </message>
</context>
<context>
    <name>ColorEditorMainPage</name>
    <message>
        <source>Complementary</source>
        <translation>互補色</translation>
    </message>
    <message>
        <source>Click to select a color harmony mode.</source>
        <translation>按一下以選擇色彩和諧模式。</translation>
    </message>
    <message>
        <source>Click to select a color gradient.</source>
        <translation>按一下以選擇色彩漸層。</translation>
    </message>
    <message>
        <source>Turn off visualization of the pinned color harmony mode.</source>
        <translation>關閉固定的色彩和諧的顯示。</translation>
    </message>
    <message>
        <source>Turn on visualization of the pinned color harmony mode.</source>
        <translation>開啟固定的色彩和諧的顯示。</translation>
    </message>
</context>
<context>
    <name>ColorGradientsPage</name>
    <message>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <source>Colors calculated from hue values around the current color&apos;s hue.</source>
        <translation>依目前色彩色相附近的色相計算的色彩。</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>飽和度</translation>
    </message>
    <message>
        <source>A range of colors with decreasing saturation value calculated from the current color.</source>
        <translation>依目前色彩計算的飽和度遞減的一組色彩。</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>A range of colors with decreasing lightness value calculated from the current color.</source>
        <translation>依目前色彩計算的亮度遞減的一組色彩。</translation>
    </message>
    <message>
        <source>Complementary</source>
        <translation>互補色</translation>
    </message>
    <message>
        <source>A range of complementary colors around the current color.</source>
        <translation>目前色彩周圍的一組互補色。</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>灰階</translation>
    </message>
    <message>
        <source>A range of grayscale colors derived from the current color.</source>
        <translation>由目前色彩得出的一組灰階色彩。</translation>
    </message>
    <message>
        <source>Color History</source>
        <translation>色彩記錄</translation>
    </message>
    <message>
        <source>A list of previously used colors.</source>
        <translation>最近使用過的色彩清單。</translation>
    </message>
    <message>
        <source>User Gradient %1</source>
        <translation>使用者漸層 %1</translation>
    </message>
    <message>
        <source>User-defined gradient.</source>
        <translation>使用者定義的漸層。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>返回主頁面。</translation>
    </message>
    <message>
        <source>Color Gradient</source>
        <translation>色彩漸層</translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation>自訂漸層</translation>
    </message>
</context>
<context>
    <name>ColorHarmonyPage</name>
    <message>
        <source>Complementary</source>
        <translation>互補色</translation>
    </message>
    <message>
        <source>Displays the complementary color calculated from the current color.</source>
        <translation>顯示依目前色彩計算的互補色。</translation>
    </message>
    <message>
        <source>Split Complementary</source>
        <translation>分裂互補色</translation>
    </message>
    <message>
        <source>Displays the split complementary color calculated from the current color.</source>
        <translation>顯示依目前色彩計算的分裂互補色。</translation>
    </message>
    <message>
        <source>Analogous</source>
        <translation>類似色</translation>
    </message>
    <message>
        <source>Displays the analogous colors calculated from the current color.</source>
        <translation>顯示依目前色彩計算的類似色。</translation>
    </message>
    <message>
        <source>Triadic</source>
        <translation>三色配色</translation>
    </message>
    <message>
        <source>Displays the triadic colors calculated from the current color.</source>
        <translation>顯示依目前色彩計算的三色配色。</translation>
    </message>
    <message>
        <source>Tetradic</source>
        <translation>四色配色</translation>
    </message>
    <message>
        <source>Displays the tetradic colors calculated from the current color.</source>
        <translation>顯示依目前色彩計算的四色配色。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>返回主頁面。</translation>
    </message>
    <message>
        <source>Color Harmony</source>
        <translation>色彩和諧</translation>
    </message>
</context>
<context>
    <name>HexInputField</name>
    <message>
        <source>HEX #</source>
        <translation>HEX #</translation>
    </message>
</context>
<context>
    <name>MultiColorRowItem</name>
    <message>
        <source>Select this set of colors.</source>
        <translation>選擇這組色彩。</translation>
    </message>
</context>
<context>
    <name>RandomizePanel</name>
    <message>
        <source>Randomize HSL</source>
        <translation>隨機 HSL</translation>
    </message>
    <message>
        <source>Active Palette</source>
        <translation>目前調色盤</translation>
    </message>
    <message>
        <source>Pinned Gradient</source>
        <translation>固定的漸層</translation>
    </message>
    <message>
        <source>Pin a gradient in the Color Editor.</source>
        <translation>請在色彩編輯器中固定一個漸層。</translation>
    </message>
    <message>
        <source>Select a palette in the custom colors window.</source>
        <translation>請在自訂色彩視窗中選擇一個調色盤。</translation>
    </message>
    <message>
        <source>Pin a gradient in the color editor window.</source>
        <translation>請在色彩編輯器視窗中固定一個漸層。</translation>
    </message>
</context>
<context>
    <name>TpQColorEditorWindow</name>
    <message>
        <source>Color Picker</source>
        <translation>滴管</translation>
    </message>
    <message>
        <source>Toggle Transparent Color</source>
        <translation>切換透明色</translation>
    </message>
</context>
<context>
    <name>UserGradients</name>
    <message>
        <source>User-defined gradient.</source>
        <translation>使用者定義的漸層。</translation>
    </message>
    <message>
        <source>Select this set of colors.</source>
        <translation>選擇這組色彩。</translation>
    </message>
</context>
</TS>
