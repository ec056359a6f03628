<?xml version="1.0" encoding="utf-8"?>
<!-- Hoja de preparación de la fresadora del escenario español (un ejemplo para el host de pruebas). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <html><body>
      <h1>Hoja de preparación: <xsl:value-of select="/setup/part"/></h1>
      <p>Máquina: <xsl:value-of select="/setup/machine"/></p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
