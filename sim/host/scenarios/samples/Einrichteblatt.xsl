<?xml version="1.0" encoding="utf-8"?>
<!-- Einrichteblatt der Fräsmaschine des deutschen Szenarios (ein Beispiel für den Sandbox-Host). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <html><body>
      <h1>Einrichteblatt: <xsl:value-of select="/setup/part"/></h1>
      <p>Maschine: <xsl:value-of select="/setup/machine"/></p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
