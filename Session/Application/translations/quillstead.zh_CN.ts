<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ActiveColorBuffer</name>
    <message>
        <source>Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.</source>
        <translation>显示当前使用的颜色。更改颜色时，左侧显示新颜色，右侧显示旧颜色以作对比。</translation>
    </message>
</context>
<context>
    <name>ColorEditorMainPage</name>
    <message>
        <source>Complementary</source>
        <translation>互补色</translation>
    </message>
    <message>
        <source>Click to select a color harmony mode.</source>
        <translation>单击以选择色彩和谐模式。</translation>
    </message>
    <message>
        <source>Click to select a color gradient.</source>
        <translation>单击以选择颜色渐变。</translation>
    </message>
    <message>
        <source>Turn off visualization of the pinned color harmony mode.</source>
        <translation>关闭固定的色彩和谐的显示。</translation>
    </message>
    <message>
        <source>Turn on visualization of the pinned color harmony mode.</source>
        <translation>打开固定的色彩和谐的显示。</translation>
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
        <translation>根据当前颜色色相附近的色相计算的颜色。</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>A range of colors with decreasing saturation value calculated from the current color.</source>
        <translation>根据当前颜色计算的饱和度递减的一组颜色。</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>A range of colors with decreasing lightness value calculated from the current color.</source>
        <translation>根据当前颜色计算的亮度递减的一组颜色。</translation>
    </message>
    <message>
        <source>Complementary</source>
        <translation>互补色</translation>
    </message>
    <message>
        <source>A range of complementary colors around the current color.</source>
        <translation>当前颜色周围的一组互补色。</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>A range of grayscale colors derived from the current color.</source>
        <translation>由当前颜色得出的一组灰度颜色。</translation>
    </message>
    <message>
        <source>Color History</source>
        <translation>颜色历史</translation>
    </message>
    <message>
        <source>A list of previously used colors.</source>
        <translation>最近使用过的颜色列表。</translation>
    </message>
    <message>
        <source>User Gradient %1</source>
        <translation>用户渐变 %1</translation>
    </message>
    <message>
        <source>User-defined gradient.</source>
        <translation>用户定义的渐变。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>返回主页面。</translation>
    </message>
    <message>
        <source>Color Gradient</source>
        <translation>颜色渐变</translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation>自定义渐变</translation>
    </message>
</context>
<context>
    <name>ColorHarmonyPage</name>
    <message>
        <source>Complementary</source>
        <translation>互补色</translation>
    </message>
    <message>
        <source>Displays the complementary color calculated from the current color.</source>
        <translation>显示根据当前颜色计算的互补色。</translation>
    </message>
    <message>
        <source>Split Complementary</source>
        <translation>分裂互补色</translation>
    </message>
    <message>
        <source>Displays the split complementary color calculated from the current color.</source>
        <translation>显示根据当前颜色计算的分裂互补色。</translation>
    </message>
    <message>
        <source>Analogous</source>
        <translation>类似色</translation>
    </message>
    <message>
        <source>Displays the analogous colors calculated from the current color.</source>
        <translation>显示根据当前颜色计算的类似色。</translation>
    </message>
    <message>
        <source>Triadic</source>
        <translation>三色配色</translation>
    </message>
    <message>
        <source>Displays the triadic colors calculated from the current color.</source>
        <translation>显示根据当前颜色计算的三色配色。</translation>
    </message>
    <message>
        <source>Tetradic</source>
        <translation>四色配色</translation>
    </message>
    <message>
        <source>Displays the tetradic colors calculated from the current color.</source>
        <translation>显示根据当前颜色计算的四色配色。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>返回主页面。</translation>
    </message>
    <message>
        <source>Color Harmony</source>
        <translation>色彩和谐</translation>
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
        <translation>选择这组颜色。</translation>
    </message>
</context>
<context>
    <name>RandomizePanel</name>
    <message>
        <source>Randomize HSL</source>
        <translation>随机 HSL</translation>
    </message>
    <message>
        <source>Active Palette</source>
        <translation>当前调色板</translation>
    </message>
    <message>
        <source>Pinned Gradient</source>
        <translation>固定的渐变</translation>
    </message>
    <message>
        <source>Pin a gradient in the Color Editor.</source>
        <translation>请在颜色编辑器中固定一个渐变。</translation>
    </message>
    <message>
        <source>Select a palette in the custom colors window.</source>
        <translation>请在自定义颜色窗口中选择一个调色板。</translation>
    </message>
    <message>
        <source>Pin a gradient in the color editor window.</source>
        <translation>请在颜色编辑器窗口中固定一个渐变。</translation>
    </message>
</context>
<context>
    <name>TpQColorEditorWindow</name>
    <message>
        <source>Color Picker</source>
        <translation>取色器</translation>
    </message>
    <message>
        <source>Toggle Transparent Color</source>
        <translation>切换透明色</translation>
    </message>
</context>
<context>
    <name>UserGradients</name>
    <message>
        <source>User-defined gradient.</source>
        <translation>用户定义的渐变。</translation>
    </message>
    <message>
        <source>Select this set of colors.</source>
        <translation>选择这组颜色。</translation>
    </message>
</context>
<context>
    <name>ColorAndImageView</name>
    <message>
        <source>Palettes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorExtractionView</name>
    <message>
        <source>New Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please wait for the extraction to finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No extracted colors, please change the settings so that colors are extracted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a name for the new color set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The color set to extract into.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name of the new color set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selects the palette of the set to extract the colors into.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the maximum number of colors to extract.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extraction Method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defines how to sort the extracted colors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Most Frequent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brightest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Darkest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge Method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selects the color attribute which is used to test for equality of colors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Merge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGB Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hue Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lightness Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors are considered to be equal when the difference between them is no more than the percentage specified here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extracting %1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept the extracted colors.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorFromImageView</name>
    <message>
        <source>Replace Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to replace this image?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.tiff *.tif)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this image?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap on image to pick a color.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorLibraryView</name>
    <message>
        <source>Import Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quillstead Colors (*.qecolors)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorSetRow</name>
    <message>
        <source>Unnamed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this item?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorSetView</name>
    <message>
        <source>Library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportButton</name>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TpCustomColorImages</name>
    <message>
        <source>Clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
