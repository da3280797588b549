# Writes textboxes.fodt: text boxes and a rectangle whose anchors stand inside
# their paragraphs' text, which soffice saves in a Word file with the anchor
# character amid the paragraph's words (the box anchored as a character inside a
# SHAPE field); the last two boxes stand in a numbered paragraph and in one that
# starts a page.
fs = 'draw:style-name="fr1"'
gs = 'draw:style-name="gr1"'
body = f'''
<text:p>Before a box <draw:frame {fs} text:anchor-type="as-char" draw:z-index="0" svg:width="1.5in" svg:height="0.4in"><draw:text-box><text:p>Box text.</text:p></draw:text-box></draw:frame> after it.</text:p>
<text:p>A floating box <draw:frame draw:style-name="fr2" text:anchor-type="char" draw:z-index="1" svg:x="3in" svg:y="0.1in" svg:width="2in" svg:height="0.6in"><draw:text-box><text:p>Float one.</text:p><text:p>Float two.</text:p></draw:text-box></draw:frame>stands in this paragraph.</text:p>
<text:p>A floating rectangle <draw:rect {gs} text:anchor-type="char" draw:z-index="2" svg:x="4in" svg:y="0.1in" svg:width="1in" svg:height="0.5in"/>stands here.</text:p>
<text:list text:style-name="L1"><text:list-item><text:p>Item one <draw:frame draw:style-name="fr2" text:anchor-type="char" draw:z-index="3" svg:x="3in" svg:y="0in" svg:width="1in" svg:height="0.4in"><draw:text-box><text:p>In the list.</text:p></draw:text-box></draw:frame>ends.</text:p></text:list-item></text:list>
<text:p text:style-name="P1">A new page <draw:frame draw:style-name="fr2" text:anchor-type="char" draw:z-index="4" svg:x="3in" svg:y="0in" svg:width="1in" svg:height="0.4in"><draw:text-box><text:p>On page two.</text:p></draw:text-box></draw:frame>begins.</text:p>
''' + ''.join(f'<text:p>Line {i} of the text that follows the boxes.</text:p>' for i in range(1, 21)) + '''
<text:p>The end.</text:p>'''
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties fo:border="0.5pt solid #000000" style:vertical-pos="top" style:vertical-rel="baseline"/></style:style>
<style:style style:name="fr2" style:family="graphic"><style:graphic-properties fo:border="0.5pt solid #000000" style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="paragraph" style:vertical-pos="from-top" style:vertical-rel="paragraph"/></style:style>
<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
<text:list-style style:name="L1"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."><style:list-level-properties text:min-label-width="0.25in"/></text:list-level-style-number></text:list-style>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#cc3333" svg:stroke-color="#000000" style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="paragraph" style:vertical-pos="from-top" style:vertical-rel="paragraph"/></style:style>
</office:automatic-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>
'''
open('textboxes.fodt', 'w').write(doc)
