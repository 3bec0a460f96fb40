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
<context>
    <name>ColorAndImageView</name>
    <message>
        <source>Palettes</source>
        <translation>Palettes</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
</context>
<context>
    <name>ColorExtractionView</name>
    <message>
        <source>New Set</source>
        <translation>New Set</translation>
    </message>
    <message>
        <source>Set %1</source>
        <translation>Set %1</translation>
    </message>
    <message>
        <source>Palette %1</source>
        <translation>Palette %1</translation>
    </message>
    <message>
        <source>Please wait for the extraction to finish.</source>
        <translation>Please wait for the extraction to finish.</translation>
    </message>
    <message>
        <source>No extracted colors, please change the settings so that colors are extracted.</source>
        <translation>No extracted colors, please change the settings so that colors are extracted.</translation>
    </message>
    <message>
        <source>Please enter a name for the new color set.</source>
        <translation>Please enter a name for the new color set.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Extract To</source>
        <translation>Extract To</translation>
    </message>
    <message>
        <source>The color set to extract into.</source>
        <translation>The color set to extract into.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>The name of the new color set.</source>
        <translation>The name of the new color set.</translation>
    </message>
    <message>
        <source>Selects the palette of the set to extract the colors into.</source>
        <translation>Selects the palette of the set to extract the colors into.</translation>
    </message>
    <message>
        <source>Maximum Colors</source>
        <translation>Maximum Colors</translation>
    </message>
    <message>
        <source>Sets the maximum number of colors to extract.</source>
        <translation>Sets the maximum number of colors to extract.</translation>
    </message>
    <message>
        <source>Extraction Method</source>
        <translation>Extraction Method</translation>
    </message>
    <message>
        <source>Defines how to sort the extracted colors.</source>
        <translation>Defines how to sort the extracted colors.</translation>
    </message>
    <message>
        <source>Most Frequent</source>
        <translation>Most Frequent</translation>
    </message>
    <message>
        <source>Brightest</source>
        <translation>Brightest</translation>
    </message>
    <message>
        <source>Darkest</source>
        <translation>Darkest</translation>
    </message>
    <message>
        <source>Merge Method</source>
        <translation>Merge Method</translation>
    </message>
    <message>
        <source>Selects the color attribute which is used to test for equality of colors.</source>
        <translation>Selects the color attribute which is used to test for equality of colors.</translation>
    </message>
    <message>
        <source>No Merge</source>
        <translation>No Merge</translation>
    </message>
    <message>
        <source>RGB Difference</source>
        <translation>RGB Difference</translation>
    </message>
    <message>
        <source>Hue Difference</source>
        <translation>Hue Difference</translation>
    </message>
    <message>
        <source>Lightness Difference</source>
        <translation>Lightness Difference</translation>
    </message>
    <message>
        <source>Saturation Difference</source>
        <translation>Saturation Difference</translation>
    </message>
    <message>
        <source>Colors are considered to be equal when the difference between them is no more than the percentage specified here.</source>
        <translation>Colors are considered to be equal when the difference between them is no more than the percentage specified here.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Extracting %1 %</source>
        <translation>Extracting %1 %</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Accept the extracted colors.</source>
        <translation>Accept the extracted colors.</translation>
    </message>
</context>
<context>
    <name>ColorFromImageView</name>
    <message>
        <source>Replace Image</source>
        <translation>Replace Image</translation>
    </message>
    <message>
        <source>Are you sure you want to replace this image?</source>
        <translation>Are you sure you want to replace this image?</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Load Image</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.tiff *.tif)</source>
        <translation>Images (*.png *.jpg *.jpeg *.tiff *.tif)</translation>
    </message>
    <message>
        <source>Add image</source>
        <translation>Add image</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete Image</source>
        <translation>Delete Image</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this image?</source>
        <translation>Are you sure you want to delete this image?</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>Insert image</source>
        <translation>Insert image</translation>
    </message>
    <message>
        <source>Tap on image to pick a color.</source>
        <translation>Tap on image to pick a color.</translation>
    </message>
</context>
<context>
    <name>ColorLibraryView</name>
    <message>
        <source>Import Colors</source>
        <translation>Import Colors</translation>
    </message>
    <message>
        <source>Quillstead Colors (*.qecolors)</source>
        <translation>Quillstead Colors (*.qecolors)</translation>
    </message>
    <message>
        <source>Save Colors</source>
        <translation>Save Colors</translation>
    </message>
    <message>
        <source>Color Library</source>
        <translation>Color Library</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>ColorSetRow</name>
    <message>
        <source>Unnamed</source>
        <translation>Unnamed</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete Item</source>
        <translation>Delete Item</translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this item?</source>
        <translation>Are you sure that you want to delete this item?</translation>
    </message>
</context>
<context>
    <name>ColorSetView</name>
    <message>
        <source>Library</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Unnamed</translation>
    </message>
</context>
<context>
    <name>ImportButton</name>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Download ...</source>
        <translation>Download ...</translation>
    </message>
    <message>
        <source>Import ...</source>
        <translation>Import ...</translation>
    </message>
</context>
<context>
    <name>TpCustomColorImages</name>
    <message>
        <source>Clipboard</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Unnamed</translation>
    </message>
</context>
</TS>
