<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>ActiveColorBuffer</name>
    <message>
        <source>Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.</source>
        <translation>アクティブな色を表示します。色を変更すると、左側に新しい色、右側に比較用の元の色が表示されます。</translation>
    </message>
</context>
<context>
    <name>ColorEditorMainPage</name>
    <message>
        <source>Complementary</source>
        <translation>補色</translation>
    </message>
    <message>
        <source>Click to select a color harmony mode.</source>
        <translation>クリックしてカラーハーモニーのモードを選択します。</translation>
    </message>
    <message>
        <source>Click to select a color gradient.</source>
        <translation>クリックしてカラーグラデーションを選択します。</translation>
    </message>
    <message>
        <source>Turn off visualization of the pinned color harmony mode.</source>
        <translation>固定したカラーハーモニーの表示をオフにします。</translation>
    </message>
    <message>
        <source>Turn on visualization of the pinned color harmony mode.</source>
        <translation>固定したカラーハーモニーの表示をオンにします。</translation>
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
        <translation>現在の色の色相の周辺の色相から計算した色です。</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>彩度</translation>
    </message>
    <message>
        <source>A range of colors with decreasing saturation value calculated from the current color.</source>
        <translation>現在の色から計算した、彩度が段階的に下がる色の範囲です。</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>明度</translation>
    </message>
    <message>
        <source>A range of colors with decreasing lightness value calculated from the current color.</source>
        <translation>現在の色から計算した、明度が段階的に下がる色の範囲です。</translation>
    </message>
    <message>
        <source>Complementary</source>
        <translation>補色</translation>
    </message>
    <message>
        <source>A range of complementary colors around the current color.</source>
        <translation>現在の色を中心とした補色の範囲です。</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>グレースケール</translation>
    </message>
    <message>
        <source>A range of grayscale colors derived from the current color.</source>
        <translation>現在の色から導いたグレースケールの範囲です。</translation>
    </message>
    <message>
        <source>Color History</source>
        <translation>カラー履歴</translation>
    </message>
    <message>
        <source>A list of previously used colors.</source>
        <translation>最近使用した色の一覧です。</translation>
    </message>
    <message>
        <source>User Gradient %1</source>
        <translation>ユーザーグラデーション %1</translation>
    </message>
    <message>
        <source>User-defined gradient.</source>
        <translation>ユーザー定義のグラデーションです。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>メインページに戻ります。</translation>
    </message>
    <message>
        <source>Color Gradient</source>
        <translation>カラーグラデーション</translation>
    </message>
    <message>
        <source>Custom Gradients</source>
        <translation>カスタムグラデーション</translation>
    </message>
</context>
<context>
    <name>ColorHarmonyPage</name>
    <message>
        <source>Complementary</source>
        <translation>補色</translation>
    </message>
    <message>
        <source>Displays the complementary color calculated from the current color.</source>
        <translation>現在の色から計算した補色を表示します。</translation>
    </message>
    <message>
        <source>Split Complementary</source>
        <translation>分裂補色</translation>
    </message>
    <message>
        <source>Displays the split complementary color calculated from the current color.</source>
        <translation>現在の色から計算した分裂補色を表示します。</translation>
    </message>
    <message>
        <source>Analogous</source>
        <translation>類似色</translation>
    </message>
    <message>
        <source>Displays the analogous colors calculated from the current color.</source>
        <translation>現在の色から計算した類似色を表示します。</translation>
    </message>
    <message>
        <source>Triadic</source>
        <translation>トライアド</translation>
    </message>
    <message>
        <source>Displays the triadic colors calculated from the current color.</source>
        <translation>現在の色から計算したトライアドの色を表示します。</translation>
    </message>
    <message>
        <source>Tetradic</source>
        <translation>テトラード</translation>
    </message>
    <message>
        <source>Displays the tetradic colors calculated from the current color.</source>
        <translation>現在の色から計算したテトラードの色を表示します。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Go back to the main page.</source>
        <translation>メインページに戻ります。</translation>
    </message>
    <message>
        <source>Color Harmony</source>
        <translation>カラーハーモニー</translation>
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
        <translation>この色のセットを選択します。</translation>
    </message>
</context>
<context>
    <name>RandomizePanel</name>
    <message>
        <source>Randomize HSL</source>
        <translation>HSL をランダム化</translation>
    </message>
    <message>
        <source>Active Palette</source>
        <translation>アクティブなパレット</translation>
    </message>
    <message>
        <source>Pinned Gradient</source>
        <translation>固定したグラデーション</translation>
    </message>
    <message>
        <source>Pin a gradient in the Color Editor.</source>
        <translation>カラーエディターでグラデーションを固定してください。</translation>
    </message>
    <message>
        <source>Select a palette in the custom colors window.</source>
        <translation>カスタムカラーのウィンドウでパレットを選択してください。</translation>
    </message>
    <message>
        <source>Pin a gradient in the color editor window.</source>
        <translation>カラーエディターのウィンドウでグラデーションを固定してください。</translation>
    </message>
</context>
<context>
    <name>TpQColorEditorWindow</name>
    <message>
        <source>Color Picker</source>
        <translation>スポイト</translation>
    </message>
    <message>
        <source>Toggle Transparent Color</source>
        <translation>透明色の切り替え</translation>
    </message>
</context>
<context>
    <name>UserGradients</name>
    <message>
        <source>User-defined gradient.</source>
        <translation>ユーザー定義のグラデーションです。</translation>
    </message>
    <message>
        <source>Select this set of colors.</source>
        <translation>この色のセットを選択します。</translation>
    </message>
</context>
</TS>
