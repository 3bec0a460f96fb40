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
</TS>
