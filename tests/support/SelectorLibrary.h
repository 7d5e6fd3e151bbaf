#pragma once

// The small library the LED selector's tests share.

// Two ordinary groups (one without a name, one naming an LED the library
// lacks), a news group, and LEDs with synonyms.
inline const char *SelectorLibraryXml = R"(<?xml version="1.0" encoding="utf-8"?>
<library>
<groups>
  <group name="Cree">
    <led name="XP-E"/><led name="Nova QT-E"/><led name="Gone"/><led name="XM-L"/>
  </group>
  <group name="">
    <led name="Лампа"/>
  </group>
  <group special="news"><led name="XP-E"/></group>
</groups>
<leds>
  <led Name="XP-E"><synonym value="Cree XP-E" using-as="full"/><synonym value="XPE" using-as="id in-group"/>
    <bins><bin name="R2" value="80"/><bin name="R3" value="90"/></bins></led>
  <led Name="Nova QT-E"><bins><bin name="R1" value="80"/></bins></led>
  <led Name="XM-L"><synonym value="XML2"/><bins><bin name="R1" value="80"/></bins></led>
  <led Name="Лампа"><bins><bin name="R1" value="80"/></bins></led>
</leds>
</library>)";
