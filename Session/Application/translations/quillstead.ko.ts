<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>ActiveColorBuffer</name>
    <message>
        <source>Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.</source>
        <translation>활성 색을 표시합니다. 색을 바꾸면 왼쪽에는 새 색이, 오른쪽에는 비교용 이전 색이 표시됩니다.</translation>
    </message>
</context>
<context>
    <name>ColorEditorMainPage</name>
    <message>
        <source>Complementary</source>
        <translation>보색</translation>
    </message>
    <message>
        <source>Click to select a color harmony mode.</source>
        <translation>클릭하여 색 조화 모드를 선택합니다.</translation>
    </message>
    <message>
        <source>Click to select a color gradient.</source>
        <translation>클릭하여 색 그라디언트를 선택합니다.</translation>
    </message>
    <message>
        <source>Turn off visualization of the pinned color harmony mode.</source>
        <translation>고정한 색 조화 표시를 끕니다.</translation>
    </message>
    <message>
        <source>Turn on visualization of the pinned color harmony mode.</source>
        <translation>고정한 색 조화 표시를 켭니다.</translation>
    </message>
</context>
<context>
    <name>ColorGradientsPage</name>
    <message>
        <source>Hue</source>
        <translation>색조</translation>
    </message>
    <message>
        <source>Colors calculated from hue values around the current color&apos;s hue.</source>
        <translation>현재 색의 색조 주변 색조에서 계산한 색입니다.</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>채도</translation>
    </message>
    <message>
        <source>A range of colors with decreasing saturation value calculated from the current color.</source>
        <translation>현재 색에서 계산한, 채도가 점점 낮아지는 색의 범위입니다.</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>밝기</translation>
    </message>
    <message>
        <source>A range of colors with decreasing lightness value calculated from the current color.</source>
        <translation>현재 색에서 계산한, 밝기가 점점 낮아지는 색의 범위입니다.</translation>
    </message>
    <message>
        <source>Complementary</source>
        <translation>보색</translation>
    </message>
    <message>
        <source>A range of complementary colors around the current color.</source>
        <translation>현재 색 주변의 보색 범위입니다.</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>회색조</translation>
    </message>
    <message>
        <source>A range of grayscale colors derived from the current color.</source>
        <translation>현재 색에서 얻은 회색조 범위입니다.</translation>
    </message>
    <message>
        <source>Color History</source>
        <translation>색 기록</translation>
    </message>
    <message>
        <source>A list of previously used colors.</source>
        <translation>최근에 사용한 색의 목록입니다.</translation>
    </message>
    <message>
        <source>User Gradient %1</source>
        <translation>사용자 그라디언트 %1</translation>
    </message>
    <message>
        <source>User-defined gradient.</source>
        <translation>사용자 정의 그라디언트입니다.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>뒤로</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>기본 페이지로 돌아갑니다.</translation>
    </message>
    <message>
        <source>Color Gradient</source>
        <translation>색 그라디언트</translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation>사용자 그라디언트</translation>
    </message>
</context>
<context>
    <name>ColorHarmonyPage</name>
    <message>
        <source>Complementary</source>
        <translation>보색</translation>
    </message>
    <message>
        <source>Displays the complementary color calculated from the current color.</source>
        <translation>현재 색에서 계산한 보색을 표시합니다.</translation>
    </message>
    <message>
        <source>Split Complementary</source>
        <translation>분할 보색</translation>
    </message>
    <message>
        <source>Displays the split complementary color calculated from the current color.</source>
        <translation>현재 색에서 계산한 분할 보색을 표시합니다.</translation>
    </message>
    <message>
        <source>Analogous</source>
        <translation>유사색</translation>
    </message>
    <message>
        <source>Displays the analogous colors calculated from the current color.</source>
        <translation>현재 색에서 계산한 유사색을 표시합니다.</translation>
    </message>
    <message>
        <source>Triadic</source>
        <translation>삼각 배색</translation>
    </message>
    <message>
        <source>Displays the triadic colors calculated from the current color.</source>
        <translation>현재 색에서 계산한 삼각 배색을 표시합니다.</translation>
    </message>
    <message>
        <source>Tetradic</source>
        <translation>사각 배색</translation>
    </message>
    <message>
        <source>Displays the tetradic colors calculated from the current color.</source>
        <translation>현재 색에서 계산한 사각 배색을 표시합니다.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>뒤로</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>기본 페이지로 돌아갑니다.</translation>
    </message>
    <message>
        <source>Color Harmony</source>
        <translation>색 조화</translation>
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
        <translation>이 색 세트를 선택합니다.</translation>
    </message>
</context>
<context>
    <name>RandomizePanel</name>
    <message>
        <source>Randomize HSL</source>
        <translation>HSL 무작위</translation>
    </message>
    <message>
        <source>Active Palette</source>
        <translation>활성 팔레트</translation>
    </message>
    <message>
        <source>Pinned Gradient</source>
        <translation>고정한 그라디언트</translation>
    </message>
    <message>
        <source>Pin a gradient in the Color Editor.</source>
        <translation>색 편집기에서 그라디언트를 고정하세요.</translation>
    </message>
    <message>
        <source>Select a palette in the custom colors window.</source>
        <translation>사용자 색 창에서 팔레트를 선택하세요.</translation>
    </message>
    <message>
        <source>Pin a gradient in the color editor window.</source>
        <translation>색 편집기 창에서 그라디언트를 고정하세요.</translation>
    </message>
</context>
<context>
    <name>TpQColorEditorWindow</name>
    <message>
        <source>Color Picker</source>
        <translation>스포이트</translation>
    </message>
    <message>
        <source>Toggle Transparent Color</source>
        <translation>투명 색 전환</translation>
    </message>
</context>
<context>
    <name>UserGradients</name>
    <message>
        <source>User-defined gradient.</source>
        <translation>사용자 정의 그라디언트입니다.</translation>
    </message>
    <message>
        <source>Select this set of colors.</source>
        <translation>이 색 세트를 선택합니다.</translation>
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
