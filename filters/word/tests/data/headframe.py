# Writes headframe.fodt: an A4 page with a one-line header; its first paragraph
# holds a picture 3.5 cm tall in its line, the second a 4 x 4 cm picture anchored
# to that paragraph in the middle of the column, with text enough to wrap beside it.
from gradientpng import png64

pic = png64(32, 24)
words = "horizon copper along river saddle falcon timber needle yellow granite marble meadow glacier oyster".split()
text = " ".join(words[i % len(words)] for i in range(120))
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" style:font-family-generic="roman"/></office:font-face-decls>
<office:styles><style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style></office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="parallel" style:horizontal-pos="center" style:horizontal-rel="paragraph" style:vertical-pos="top" style:vertical-rel="paragraph"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p text:style-name="Standard">Header line kestrel</text:p></style:header></style:master-page></office:master-styles>
<office:body><office:text>
<text:p text:style-name="Standard">First paragraph <draw:frame draw:name="in1" text:anchor-type="as-char" svg:width="5cm" svg:height="3.5cm"><draw:image><office:binary-data>{pic}</office:binary-data></draw:image></draw:frame> beside a picture.</text:p>
<text:p text:style-name="Standard"><draw:frame draw:name="an1" draw:style-name="fr1" text:anchor-type="paragraph" svg:width="4cm" svg:height="4cm"><draw:image><office:binary-data>{pic}</office:binary-data></draw:image></draw:frame>Anchored paragraph {text}.</text:p>
<text:p text:style-name="Standard">Last paragraph albatross.</text:p>
</office:text></office:body></office:document>
'''
open("headframe.fodt", "w").write(doc)
