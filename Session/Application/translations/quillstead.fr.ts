<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ActiveColorBuffer</name>
    <message>
        <source>Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.</source>
        <translation>Affiche la couleur active. Lors d'un changement de couleur, la partie gauche montre la nouvelle couleur et la partie droite l'ancienne, pour comparaison.</translation>
    </message>
</context>
<context>
    <name>ColorEditorMainPage</name>
    <message>
        <source>Complementary</source>
        <translation>Complémentaire</translation>
    </message>
    <message>
        <source>Click to select a color harmony mode.</source>
        <translation>Cliquez pour choisir un mode d'harmonie des couleurs.</translation>
    </message>
    <message>
        <source>Click to select a color gradient.</source>
        <translation>Cliquez pour choisir un dégradé de couleurs.</translation>
    </message>
    <message>
        <source>Turn off visualization of the pinned color harmony mode.</source>
        <translation>Désactiver l'affichage de l'harmonie de couleurs épinglée.</translation>
    </message>
    <message>
        <source>Turn on visualization of the pinned color harmony mode.</source>
        <translation>Activer l'affichage de l'harmonie de couleurs épinglée.</translation>
    </message>
</context>
<context>
    <name>ColorGradientsPage</name>
    <message>
        <source>Hue</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>Colors calculated from hue values around the current color&apos;s hue.</source>
        <translation>Couleurs calculées à partir des teintes proches de celle de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>A range of colors with decreasing saturation value calculated from the current color.</source>
        <translation>Une gamme de couleurs de saturation décroissante, calculée à partir de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>Luminosité</translation>
    </message>
    <message>
        <source>A range of colors with decreasing lightness value calculated from the current color.</source>
        <translation>Une gamme de couleurs de luminosité décroissante, calculée à partir de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Complementary</source>
        <translation>Complémentaire</translation>
    </message>
    <message>
        <source>A range of complementary colors around the current color.</source>
        <translation>Une gamme de couleurs complémentaires autour de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Niveaux de gris</translation>
    </message>
    <message>
        <source>A range of grayscale colors derived from the current color.</source>
        <translation>Une gamme de gris dérivée de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Color History</source>
        <translation>Historique des couleurs</translation>
    </message>
    <message>
        <source>A list of previously used colors.</source>
        <translation>Une liste des couleurs utilisées récemment.</translation>
    </message>
    <message>
        <source>User Gradient %1</source>
        <translation>Dégradé personnalisé %1</translation>
    </message>
    <message>
        <source>User-defined gradient.</source>
        <translation>Dégradé défini par l'utilisateur.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>Revenir à la page principale.</translation>
    </message>
    <message>
        <source>Color Gradient</source>
        <translation>Dégradé de couleurs</translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation>Dégradés personnalisés</translation>
    </message>
</context>
<context>
    <name>ColorHarmonyPage</name>
    <message>
        <source>Complementary</source>
        <translation>Complémentaire</translation>
    </message>
    <message>
        <source>Displays the complementary color calculated from the current color.</source>
        <translation>Affiche la couleur complémentaire calculée à partir de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Split Complementary</source>
        <translation>Complémentaires adjacentes</translation>
    </message>
    <message>
        <source>Displays the split complementary color calculated from the current color.</source>
        <translation>Affiche les couleurs complémentaires adjacentes calculées à partir de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Analogous</source>
        <translation>Analogues</translation>
    </message>
    <message>
        <source>Displays the analogous colors calculated from the current color.</source>
        <translation>Affiche les couleurs analogues calculées à partir de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Triadic</source>
        <translation>Triadique</translation>
    </message>
    <message>
        <source>Displays the triadic colors calculated from the current color.</source>
        <translation>Affiche les couleurs triadiques calculées à partir de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Tetradic</source>
        <translation>Tétradique</translation>
    </message>
    <message>
        <source>Displays the tetradic colors calculated from the current color.</source>
        <translation>Affiche les couleurs tétradiques calculées à partir de la couleur actuelle.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>Revenir à la page principale.</translation>
    </message>
    <message>
        <source>Color Harmony</source>
        <translation>Harmonie des couleurs</translation>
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
        <translation>Sélectionner cet ensemble de couleurs.</translation>
    </message>
</context>
<context>
    <name>RandomizePanel</name>
    <message>
        <source>Randomize HSL</source>
        <translation>TSL aléatoire</translation>
    </message>
    <message>
        <source>Active Palette</source>
        <translation>Palette active</translation>
    </message>
    <message>
        <source>Pinned Gradient</source>
        <translation>Dégradé épinglé</translation>
    </message>
    <message>
        <source>Pin a gradient in the Color Editor.</source>
        <translation>Épinglez un dégradé dans l'éditeur de couleurs.</translation>
    </message>
    <message>
        <source>Select a palette in the custom colors window.</source>
        <translation>Sélectionnez une palette dans la fenêtre des couleurs personnalisées.</translation>
    </message>
    <message>
        <source>Pin a gradient in the color editor window.</source>
        <translation>Épinglez un dégradé dans la fenêtre de l'éditeur de couleurs.</translation>
    </message>
</context>
<context>
    <name>TpQColorEditorWindow</name>
    <message>
        <source>Color Picker</source>
        <translation>Pipette</translation>
    </message>
    <message>
        <source>Toggle Transparent Color</source>
        <translation>Basculer la couleur transparente</translation>
    </message>
</context>
<context>
    <name>UserGradients</name>
    <message>
        <source>User-defined gradient.</source>
        <translation>Dégradé défini par l'utilisateur.</translation>
    </message>
    <message>
        <source>Select this set of colors.</source>
        <translation>Sélectionner cet ensemble de couleurs.</translation>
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
