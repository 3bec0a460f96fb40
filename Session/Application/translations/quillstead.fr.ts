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
</TS>
