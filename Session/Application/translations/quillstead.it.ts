<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>ActiveColorBuffer</name>
    <message>
        <source>Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.</source>
        <translation>Mostra il colore attivo. Quando cambi colore, il lato sinistro mostra il nuovo colore e il lato destro quello precedente, come riferimento.</translation>
    </message>
</context>
<context>
    <name>ColorEditorMainPage</name>
    <message>
        <source>Complementary</source>
        <translation>Complementare</translation>
    </message>
    <message>
        <source>Click to select a color harmony mode.</source>
        <translation>Fai clic per scegliere un'armonia di colori.</translation>
    </message>
    <message>
        <source>Click to select a color gradient.</source>
        <translation>Fai clic per scegliere una sfumatura di colore.</translation>
    </message>
    <message>
        <source>Turn off visualization of the pinned color harmony mode.</source>
        <translation>Nascondi l'armonia di colori fissata.</translation>
    </message>
    <message>
        <source>Turn on visualization of the pinned color harmony mode.</source>
        <translation>Mostra l'armonia di colori fissata.</translation>
    </message>
</context>
<context>
    <name>ColorGradientsPage</name>
    <message>
        <source>Hue</source>
        <translation>Tonalità</translation>
    </message>
    <message>
        <source>Colors calculated from hue values around the current color&apos;s hue.</source>
        <translation>Colori calcolati dalle tonalità vicine a quella del colore corrente.</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturazione</translation>
    </message>
    <message>
        <source>A range of colors with decreasing saturation value calculated from the current color.</source>
        <translation>Una gamma di colori a saturazione decrescente calcolata dal colore corrente.</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>Luminosità</translation>
    </message>
    <message>
        <source>A range of colors with decreasing lightness value calculated from the current color.</source>
        <translation>Una gamma di colori a luminosità decrescente calcolata dal colore corrente.</translation>
    </message>
    <message>
        <source>Complementary</source>
        <translation>Complementare</translation>
    </message>
    <message>
        <source>A range of complementary colors around the current color.</source>
        <translation>Una gamma di colori complementari attorno al colore corrente.</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Scala di grigi</translation>
    </message>
    <message>
        <source>A range of grayscale colors derived from the current color.</source>
        <translation>Una gamma di grigi derivata dal colore corrente.</translation>
    </message>
    <message>
        <source>Color History</source>
        <translation>Cronologia colori</translation>
    </message>
    <message>
        <source>A list of previously used colors.</source>
        <translation>Un elenco dei colori usati di recente.</translation>
    </message>
    <message>
        <source>User Gradient %1</source>
        <translation>Sfumatura personalizzata %1</translation>
    </message>
    <message>
        <source>User-defined gradient.</source>
        <translation>Sfumatura definita dall'utente.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>Torna alla pagina principale.</translation>
    </message>
    <message>
        <source>Color Gradient</source>
        <translation>Sfumatura di colore</translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation>Sfumature personalizzate</translation>
    </message>
</context>
<context>
    <name>ColorHarmonyPage</name>
    <message>
        <source>Complementary</source>
        <translation>Complementare</translation>
    </message>
    <message>
        <source>Displays the complementary color calculated from the current color.</source>
        <translation>Mostra il colore complementare calcolato dal colore corrente.</translation>
    </message>
    <message>
        <source>Split Complementary</source>
        <translation>Complementari divisi</translation>
    </message>
    <message>
        <source>Displays the split complementary color calculated from the current color.</source>
        <translation>Mostra i colori complementari divisi calcolati dal colore corrente.</translation>
    </message>
    <message>
        <source>Analogous</source>
        <translation>Analoghi</translation>
    </message>
    <message>
        <source>Displays the analogous colors calculated from the current color.</source>
        <translation>Mostra i colori analoghi calcolati dal colore corrente.</translation>
    </message>
    <message>
        <source>Triadic</source>
        <translation>Triadico</translation>
    </message>
    <message>
        <source>Displays the triadic colors calculated from the current color.</source>
        <translation>Mostra i colori triadici calcolati dal colore corrente.</translation>
    </message>
    <message>
        <source>Tetradic</source>
        <translation>Tetradico</translation>
    </message>
    <message>
        <source>Displays the tetradic colors calculated from the current color.</source>
        <translation>Mostra i colori tetradici calcolati dal colore corrente.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>Torna alla pagina principale.</translation>
    </message>
    <message>
        <source>Color Harmony</source>
        <translation>Armonia dei colori</translation>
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
        <translation>Seleziona questo gruppo di colori.</translation>
    </message>
</context>
<context>
    <name>RandomizePanel</name>
    <message>
        <source>Randomize HSL</source>
        <translation>HSL casuale</translation>
    </message>
    <message>
        <source>Active Palette</source>
        <translation>Tavolozza attiva</translation>
    </message>
    <message>
        <source>Pinned Gradient</source>
        <translation>Sfumatura fissata</translation>
    </message>
    <message>
        <source>Pin a gradient in the Color Editor.</source>
        <translation>Fissa una sfumatura nell'editor dei colori.</translation>
    </message>
    <message>
        <source>Select a palette in the custom colors window.</source>
        <translation>Scegli una tavolozza nella finestra dei colori personalizzati.</translation>
    </message>
    <message>
        <source>Pin a gradient in the color editor window.</source>
        <translation>Fissa una sfumatura nella finestra dell'editor dei colori.</translation>
    </message>
</context>
<context>
    <name>TpQColorEditorWindow</name>
    <message>
        <source>Color Picker</source>
        <translation>Contagocce</translation>
    </message>
    <message>
        <source>Toggle Transparent Color</source>
        <translation>Attiva/disattiva colore trasparente</translation>
    </message>
</context>
<context>
    <name>UserGradients</name>
    <message>
        <source>User-defined gradient.</source>
        <translation>Sfumatura definita dall'utente.</translation>
    </message>
    <message>
        <source>Select this set of colors.</source>
        <translation>Seleziona questo gruppo di colori.</translation>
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
