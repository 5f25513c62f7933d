#!/usr/bin/env python3
"""Writes the SCORM package templates under resources/scorm/.

The manifest, the launch pages and the metadata carry the placeholders that
the package writer fills (%%TITLE%%, %%DESCRIPTION%%, %%KEYWORDS%%, %%FILE%%,
%%IDENTIFIER%%). The schemas declare, in the published namespaces of the
SCORM 2004 content packaging, sequencing and navigation and of IEEE LOM, the
elements and attributes the package uses, so that a learning-management
system (or xmllint) can validate the manifest and the metadata against the
files of the package itself. Run again after changing a template.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'scorm')

XS = 'http://www.w3.org/2001/XMLSchema'
IMSCP = 'http://www.imsglobal.org/xsd/imscp_v1p1'
ADLCP = 'http://www.adlnet.org/xsd/adlcp_v1p3'
ADLSEQ = 'http://www.adlnet.org/xsd/adlseq_v1p3'
ADLNAV = 'http://www.adlnet.org/xsd/adlnav_v1p3'
IMSSS = 'http://www.imsglobal.org/xsd/imsss'
LOM = 'http://ltsc.ieee.org/xsd/LOM'
XML_NS = 'http://www.w3.org/XML/1998/namespace'

def write(name, text):
    with open(os.path.join(ROOT, name), 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)

def schema(target, body, imports=(), note=''):
    head = '<?xml version="1.0" encoding="UTF-8"?>\n'
    if note:
        head += '<!-- %s -->\n' % note
    opening = ('<xs:schema xmlns:xs="%s" targetNamespace="%s" xmlns="%s"\n'
               '           elementFormDefault="qualified" attributeFormDefault="unqualified" version="1.0">\n'
               % (XS, target, target))
    lines = ''.join('  <xs:import namespace="%s" schemaLocation="%s"/>\n' % i for i in imports)
    return head + opening + lines + body + '</xs:schema>\n'

MANIFEST = '''<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<manifest identifier="%%IDENTIFIER%%" version="1.3"
          xmlns="''' + IMSCP + '''"
          xmlns:adlcp="''' + ADLCP + '''"
          xmlns:adlseq="''' + ADLSEQ + '''"
          xmlns:adlnav="''' + ADLNAV + '''"
          xmlns:imsss="''' + IMSSS + '''"
          xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
          xsi:schemaLocation="''' + IMSCP + ''' imscp_v1p1.xsd
                              ''' + ADLCP + ''' adlcp_v1p3.xsd
                              ''' + ADLSEQ + ''' adlseq_v1p3.xsd
                              ''' + ADLNAV + ''' adlnav_v1p3.xsd
                              ''' + IMSSS + ''' imsss_v1p0.xsd">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>2004 3rd Edition</schemaversion>
    <adlcp:location>courseMetadata.xml</adlcp:location>
  </metadata>
  <organizations default="TOC1">
    <organization identifier="TOC1">
      <title>%%TITLE%%</title>
      <item identifier="ident001" identifierref="ref001">
        <title>%%TITLE%%</title>
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="ref001" type="webcontent" adlcp:scormType="sco" href="course.html">
      <file href="course.html"/>
      <file href="%%FILE%%"/>
      <file href="preview.png"/>
      <file href="courseMetadata.xml"/>
      <file href="imsmanifest.xml"/>
    </resource>
  </resources>
</manifest>
'''

# The content packaging schema: the manifest tree, with room for the
# extensions of the other namespaces where the package format allows them.
IMSCP_BODY = '''  <xs:element name="manifest" type="manifestType"/>
  <xs:element name="metadata" type="metadataType"/>
  <xs:element name="schema" type="xs:string"/>
  <xs:element name="schemaversion" type="xs:string"/>
  <xs:element name="organizations" type="organizationsType"/>
  <xs:element name="organization" type="organizationType"/>
  <xs:element name="title" type="xs:string"/>
  <xs:element name="item" type="itemType"/>
  <xs:element name="resources" type="resourcesType"/>
  <xs:element name="resource" type="resourceType"/>
  <xs:element name="file" type="fileType"/>
  <xs:element name="dependency" type="dependencyType"/>
  <xs:complexType name="manifestType">
    <xs:sequence>
      <xs:element ref="metadata" minOccurs="0"/>
      <xs:element ref="organizations"/>
      <xs:element ref="resources"/>
      <xs:element ref="manifest" minOccurs="0" maxOccurs="unbounded"/>
      <xs:any namespace="##other" processContents="strict" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="identifier" type="xs:ID" use="required"/>
    <xs:attribute name="version" type="xs:string"/>
    <xs:attribute ref="xml:base"/>
    <xs:anyAttribute namespace="##other" processContents="strict"/>
  </xs:complexType>
  <xs:complexType name="metadataType">
    <xs:sequence>
      <xs:element ref="schema" minOccurs="0"/>
      <xs:element ref="schemaversion" minOccurs="0"/>
      <xs:any namespace="##other" processContents="strict" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>
  <xs:complexType name="organizationsType">
    <xs:sequence>
      <xs:element ref="organization" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="default" type="xs:IDREF"/>
  </xs:complexType>
  <xs:complexType name="organizationType">
    <xs:sequence>
      <xs:element ref="title" minOccurs="0"/>
      <xs:element ref="item" maxOccurs="unbounded"/>
      <xs:element ref="metadata" minOccurs="0"/>
      <xs:any namespace="##other" processContents="strict" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="identifier" type="xs:ID" use="required"/>
    <xs:attribute name="structure" type="xs:string" default="hierarchical"/>
    <xs:anyAttribute namespace="##other" processContents="strict"/>
  </xs:complexType>
  <xs:complexType name="itemType">
    <xs:sequence>
      <xs:element ref="title" minOccurs="0"/>
      <xs:element ref="item" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element ref="metadata" minOccurs="0"/>
      <xs:any namespace="##other" processContents="strict" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="identifier" type="xs:ID" use="required"/>
    <xs:attribute name="identifierref" type="xs:IDREF"/>
    <xs:attribute name="isvisible" type="xs:boolean" default="true"/>
    <xs:attribute name="parameters" type="xs:string"/>
    <xs:anyAttribute namespace="##other" processContents="strict"/>
  </xs:complexType>
  <xs:complexType name="resourcesType">
    <xs:sequence>
      <xs:element ref="resource" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute ref="xml:base"/>
  </xs:complexType>
  <xs:complexType name="resourceType">
    <xs:sequence>
      <xs:element ref="metadata" minOccurs="0"/>
      <xs:element ref="file" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element ref="dependency" minOccurs="0" maxOccurs="unbounded"/>
      <xs:any namespace="##other" processContents="strict" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="identifier" type="xs:ID" use="required"/>
    <xs:attribute name="type" type="xs:string" use="required"/>
    <xs:attribute name="href" type="xs:anyURI"/>
    <xs:attribute ref="xml:base"/>
    <xs:anyAttribute namespace="##other" processContents="strict"/>
  </xs:complexType>
  <xs:complexType name="fileType">
    <xs:sequence>
      <xs:element ref="metadata" minOccurs="0"/>
    </xs:sequence>
    <xs:attribute name="href" type="xs:anyURI" use="required"/>
  </xs:complexType>
  <xs:complexType name="dependencyType">
    <xs:attribute name="identifierref" type="xs:IDREF" use="required"/>
  </xs:complexType>
'''

ADLCP_BODY = '''  <xs:element name="location" type="xs:anyURI"/>
  <xs:element name="dataFromLMS" type="xs:string"/>
  <xs:element name="timeLimitAction">
    <xs:simpleType>
      <xs:restriction base="xs:token">
        <xs:enumeration value="exit,message"/>
        <xs:enumeration value="exit,no message"/>
        <xs:enumeration value="continue,message"/>
        <xs:enumeration value="continue,no message"/>
      </xs:restriction>
    </xs:simpleType>
  </xs:element>
  <xs:element name="completionThreshold">
    <xs:simpleType>
      <xs:restriction base="xs:decimal">
        <xs:minInclusive value="0"/>
        <xs:maxInclusive value="1"/>
      </xs:restriction>
    </xs:simpleType>
  </xs:element>
  <xs:attribute name="scormType">
    <xs:simpleType>
      <xs:restriction base="xs:token">
        <xs:enumeration value="sco"/>
        <xs:enumeration value="asset"/>
      </xs:restriction>
    </xs:simpleType>
  </xs:attribute>
  <xs:attribute name="sharedDataGlobalToSystem" type="xs:boolean"/>
'''

ADLSEQ_BODY = '''  <xs:element name="constrainedChoiceConsiderations">
    <xs:complexType>
      <xs:attribute name="preventActivation" type="xs:boolean" default="false"/>
      <xs:attribute name="constrainChoice" type="xs:boolean" default="false"/>
    </xs:complexType>
  </xs:element>
  <xs:element name="rollupConsiderations">
    <xs:complexType>
      <xs:attribute name="requiredForSatisfied" type="xs:token" default="always"/>
      <xs:attribute name="requiredForNotSatisfied" type="xs:token" default="always"/>
      <xs:attribute name="requiredForCompleted" type="xs:token" default="always"/>
      <xs:attribute name="requiredForIncomplete" type="xs:token" default="always"/>
      <xs:attribute name="measureSatisfactionIfActive" type="xs:boolean" default="true"/>
    </xs:complexType>
  </xs:element>
  <xs:attribute name="objectivesGlobalToSystem" type="xs:boolean"/>
'''

ADLNAV_BODY = '''  <xs:element name="presentation">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="navigationInterface" minOccurs="0">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="hideLMSUI" minOccurs="0" maxOccurs="unbounded">
                <xs:simpleType>
                  <xs:restriction base="xs:token">
                    <xs:enumeration value="abandon"/>
                    <xs:enumeration value="continue"/>
                    <xs:enumeration value="exit"/>
                    <xs:enumeration value="previous"/>
                  </xs:restriction>
                </xs:simpleType>
              </xs:element>
            </xs:sequence>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
'''

# The sequencing schema in its parts: one root and nine included pieces.
IMSSS_PARTS = {
    'imsss_v1p0util.xsd': '''  <xs:simpleType name="measureType">
    <xs:restriction base="xs:decimal">
      <xs:minInclusive value="-1"/>
      <xs:maxInclusive value="1"/>
    </xs:restriction>
  </xs:simpleType>
  <xs:simpleType name="percentType">
    <xs:restriction base="xs:decimal">
      <xs:minInclusive value="0"/>
      <xs:maxInclusive value="1"/>
    </xs:restriction>
  </xs:simpleType>
''',
    'imsss_v1p0control.xsd': '''  <xs:complexType name="controlModeType">
    <xs:attribute name="choice" type="xs:boolean" default="true"/>
    <xs:attribute name="choiceExit" type="xs:boolean" default="true"/>
    <xs:attribute name="flow" type="xs:boolean" default="false"/>
    <xs:attribute name="forwardOnly" type="xs:boolean" default="false"/>
  </xs:complexType>
''',
    'imsss_v1p0delivery.xsd': '''  <xs:complexType name="deliveryControlsType">
    <xs:attribute name="tracked" type="xs:boolean" default="true"/>
    <xs:attribute name="completionSetByContent" type="xs:boolean" default="false"/>
    <xs:attribute name="objectiveSetByContent" type="xs:boolean" default="false"/>
  </xs:complexType>
''',
    'imsss_v1p0limit.xsd': '''  <xs:complexType name="limitConditionsType">
    <xs:attribute name="attemptLimit" type="xs:nonNegativeInteger"/>
    <xs:attribute name="attemptAbsoluteDurationLimit" type="xs:duration"/>
  </xs:complexType>
''',
    'imsss_v1p0objective.xsd': '''  <xs:complexType name="objectiveType">
    <xs:sequence>
      <xs:element name="minNormalizedMeasure" type="measureType" minOccurs="0"/>
    </xs:sequence>
    <xs:attribute name="satisfiedByMeasure" type="xs:boolean" default="false"/>
    <xs:attribute name="objectiveID" type="xs:anyURI"/>
  </xs:complexType>
  <xs:complexType name="objectivesType">
    <xs:sequence>
      <xs:element name="primaryObjective" type="objectiveType"/>
      <xs:element name="objective" type="objectiveType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>
''',
    'imsss_v1p0random.xsd': '''  <xs:complexType name="randomizationType">
    <xs:attribute name="randomizationTiming" type="xs:token" default="never"/>
    <xs:attribute name="selectCount" type="xs:nonNegativeInteger"/>
    <xs:attribute name="reorderChildren" type="xs:boolean" default="false"/>
    <xs:attribute name="selectionTiming" type="xs:token" default="never"/>
  </xs:complexType>
''',
    'imsss_v1p0rollup.xsd': '''  <xs:complexType name="rollupRulesType">
    <xs:attribute name="rollupObjectiveSatisfied" type="xs:boolean" default="true"/>
    <xs:attribute name="rollupProgressCompletion" type="xs:boolean" default="true"/>
    <xs:attribute name="objectiveMeasureWeight" type="percentType" default="1.0000"/>
  </xs:complexType>
''',
    'imsss_v1p0seqrule.xsd': '''  <xs:complexType name="sequencingRulesType">
    <xs:sequence>
      <xs:element name="preConditionRule" type="xs:anyType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="exitConditionRule" type="xs:anyType" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="postConditionRule" type="xs:anyType" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>
''',
    'imsss_v1p0auxresource.xsd': '''  <xs:complexType name="auxiliaryResourcesType">
    <xs:sequence>
      <xs:element name="auxiliaryResource" minOccurs="0" maxOccurs="unbounded">
        <xs:complexType>
          <xs:attribute name="auxiliaryResourceID" type="xs:anyURI" use="required"/>
          <xs:attribute name="purpose" type="xs:string" use="required"/>
        </xs:complexType>
      </xs:element>
    </xs:sequence>
  </xs:complexType>
''',
}

IMSSS_ROOT = ''.join('  <xs:include schemaLocation="%s"/>\n' % name for name in sorted(IMSSS_PARTS)) + '''  <xs:element name="sequencing" type="sequencingType"/>
  <xs:element name="sequencingCollection">
    <xs:complexType>
      <xs:sequence>
        <xs:element ref="sequencing" maxOccurs="unbounded"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
  <xs:complexType name="sequencingType">
    <xs:sequence>
      <xs:element name="controlMode" type="controlModeType" minOccurs="0"/>
      <xs:element name="sequencingRules" type="sequencingRulesType" minOccurs="0"/>
      <xs:element name="limitConditions" type="limitConditionsType" minOccurs="0"/>
      <xs:element name="auxiliaryResources" type="auxiliaryResourcesType" minOccurs="0"/>
      <xs:element name="rollupRules" type="rollupRulesType" minOccurs="0"/>
      <xs:element name="objectives" type="objectivesType" minOccurs="0"/>
      <xs:element name="randomizationControls" type="randomizationType" minOccurs="0"/>
      <xs:element name="deliveryControls" type="deliveryControlsType" minOccurs="0"/>
      <xs:any namespace="##other" processContents="strict" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="ID" type="xs:ID"/>
    <xs:attribute name="IDRef" type="xs:IDREF"/>
  </xs:complexType>
'''

def imsss_part(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<xs:schema xmlns:xs="%s" targetNamespace="%s" xmlns="%s"\n'
            '           elementFormDefault="qualified" version="1.0">\n' % (XS, IMSSS, IMSSS) + body + '</xs:schema>\n')

XML_XSD = '''<?xml version="1.0" encoding="UTF-8"?>
<!-- The attributes of the xml namespace that the package schemas refer to. -->
<xs:schema xmlns:xs="''' + XS + '''" targetNamespace="''' + XML_NS + '''" xml:lang="en">
  <xs:attribute name="lang">
    <xs:simpleType>
      <xs:union memberTypes="xs:language">
        <xs:simpleType>
          <xs:restriction base="xs:string">
            <xs:enumeration value=""/>
          </xs:restriction>
        </xs:simpleType>
      </xs:union>
    </xs:simpleType>
  </xs:attribute>
  <xs:attribute name="space">
    <xs:simpleType>
      <xs:restriction base="xs:NCName">
        <xs:enumeration value="default"/>
        <xs:enumeration value="preserve"/>
      </xs:restriction>
    </xs:simpleType>
  </xs:attribute>
  <xs:attribute name="base" type="xs:anyURI"/>
  <xs:attribute name="id" type="xs:ID"/>
  <xs:attributeGroup name="specialAttrs">
    <xs:attribute ref="xml:base"/>
    <xs:attribute ref="xml:lang"/>
    <xs:attribute ref="xml:space"/>
    <xs:attribute ref="xml:id"/>
  </xs:attributeGroup>
</xs:schema>
'''

def lom_schema(kind):
    """The learning-object metadata the package writes; `kind` is strict
    (vocabularies closed), loose (any token) or custom (loose, with room for
    extension elements)."""
    def vocabulary(name, values):
        if kind == 'strict':
            enum = ''.join('          <xs:enumeration value="%s"/>\n' % v for v in values)
            value = ('      <xs:element name="value">\n        <xs:simpleType>\n'
                     '          <xs:restriction base="xs:string">\n' + enum.replace('          <', '            <') +
                     '          </xs:restriction>\n        </xs:simpleType>\n      </xs:element>\n')
        else:
            value = '      <xs:element name="value" type="xs:string"/>\n'
        return ('  <xs:complexType name="%s">\n    <xs:sequence>\n'
                '      <xs:element name="source" type="xs:string"/>\n' % name + value +
                '    </xs:sequence>\n  </xs:complexType>\n')
    extension = ('      <xs:any namespace="##other" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>\n'
                 if kind == 'custom' else '')
    body = '''  <xs:import namespace="''' + XML_NS + '''" schemaLocation="xml.xsd"/>
  <xs:element name="lom" type="lomType"/>
  <xs:complexType name="langString">
    <xs:sequence>
      <xs:element name="string" maxOccurs="unbounded">
        <xs:complexType>
          <xs:simpleContent>
            <xs:extension base="xs:string">
              <xs:attribute name="language" type="xs:string"/>
            </xs:extension>
          </xs:simpleContent>
        </xs:complexType>
      </xs:element>
    </xs:sequence>
  </xs:complexType>
''' + vocabulary('statusVocabulary', ['draft', 'final', 'revised', 'unavailable']) + \
      vocabulary('yesNoVocabulary', ['yes', 'no']) + \
      vocabulary('purposeVocabulary', ['discipline', 'idea', 'prerequisite', 'educational objective',
                                       'accessibility restrictions', 'educational level', 'skill level',
                                       'security level', 'competency']) + '''  <xs:complexType name="lomType">
    <xs:sequence>
      <xs:element name="general" minOccurs="0">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="identifier" minOccurs="0" maxOccurs="unbounded">
              <xs:complexType>
                <xs:sequence>
                  <xs:element name="catalog" type="xs:string"/>
                  <xs:element name="entry" type="xs:string"/>
                </xs:sequence>
              </xs:complexType>
            </xs:element>
            <xs:element name="title" type="langString" minOccurs="0"/>
            <xs:element name="language" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
            <xs:element name="description" type="langString" minOccurs="0" maxOccurs="unbounded"/>
            <xs:element name="keyword" type="langString" minOccurs="0" maxOccurs="unbounded"/>
''' + extension.replace('      <', '            <') + '''          </xs:sequence>
        </xs:complexType>
      </xs:element>
      <xs:element name="lifeCycle" minOccurs="0">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="version" type="langString" minOccurs="0"/>
            <xs:element name="status" type="statusVocabulary" minOccurs="0"/>
          </xs:sequence>
        </xs:complexType>
      </xs:element>
      <xs:element name="metaMetadata" minOccurs="0">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="metadataSchema" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
          </xs:sequence>
        </xs:complexType>
      </xs:element>
      <xs:element name="technical" minOccurs="0">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="format" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
            <xs:element name="location" type="xs:string" minOccurs="0" maxOccurs="unbounded"/>
          </xs:sequence>
        </xs:complexType>
      </xs:element>
      <xs:element name="rights" minOccurs="0">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="cost" type="yesNoVocabulary" minOccurs="0"/>
            <xs:element name="copyrightAndOtherRestrictions" type="yesNoVocabulary" minOccurs="0"/>
            <xs:element name="description" type="langString" minOccurs="0"/>
          </xs:sequence>
        </xs:complexType>
      </xs:element>
      <xs:element name="classification" minOccurs="0" maxOccurs="unbounded">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="purpose" type="purposeVocabulary" minOccurs="0"/>
            <xs:element name="description" type="langString" minOccurs="0"/>
            <xs:element name="keyword" type="langString" minOccurs="0" maxOccurs="unbounded"/>
          </xs:sequence>
        </xs:complexType>
      </xs:element>
''' + extension + '''    </xs:sequence>
  </xs:complexType>
'''
    notes = {'strict': 'IEEE LOM, closed vocabularies: the form the package declares.',
             'loose': 'IEEE LOM, open vocabularies.',
             'custom': 'IEEE LOM, open vocabularies and extension elements.'}
    return schema(LOM, body, note=notes[kind])

METADATA = '''<?xml version="1.0" encoding="UTF-8"?>
<lom xmlns="''' + LOM + '''"
     xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
     xsi:schemaLocation="''' + LOM + ''' lom.xsd">
  <general>
    <identifier>
      <catalog>TBD</catalog>
      <entry>TBD</entry>
    </identifier>
    <title>
      <string language="en-US">%%TITLE%%</string>
    </title>
    <language>en</language>
    <description>
      <string language="en-US">%%DESCRIPTION%%</string>
    </description>
    <keyword>
      <string language="en-US">%%KEYWORDS%%</string>
    </keyword>
  </general>
  <lifeCycle>
    <version>
      <string language="en-US">1.0</string>
    </version>
    <status>
      <source>LOMv1.0</source>
      <value>final</value>
    </status>
  </lifeCycle>
  <metaMetadata>
    <metadataSchema>LOMv1.0</metadataSchema>
    <metadataSchema>SCORM_CAM_v1.3</metadataSchema>
    <metadataSchema>ADLv1.0</metadataSchema>
  </metaMetadata>
  <technical>
    <format>graphics/gif</format>
    <format>graphics/jpg</format>
    <format>text/html</format>
    <location>./</location>
  </technical>
  <rights>
    <cost>
      <source>LOMv1.0</source>
      <value>no</value>
    </cost>
    <copyrightAndOtherRestrictions>
      <source>LOMv1.0</source>
      <value>yes</value>
    </copyrightAndOtherRestrictions>
  </rights>
  <classification>
    <purpose>
      <source>LOMv1.0</source>
      <value>educational objective</value>
    </purpose>
    <description>
      <string language="en-US">Learning Content</string>
    </description>
    <keyword>
      <string language="en-US">%%KEYWORDS%%</string>
    </keyword>
  </classification>
</lom>
'''

# The run-time calls of the launched page: find the SCORM 2004 API in the
# frames above and in the opener, start the attempt, report it completed, and
# end it once when the page is left. Without an API the page is only shown.
RUNTIME_SCRIPT = '''
var courseApi = null;
var courseEnded = false;
function findApiIn(win) {
  for (var hops = 0; win && hops < 16; hops++) {
    try {
      if (win.API_1484_11) return win.API_1484_11;
    } catch (e) {
      return null;
    }
    if (!win.parent || win.parent === win) break;
    win = win.parent;
  }
  return null;
}
function startCourse() {
  var api = findApiIn(window);
  if (!api && window.opener) api = findApiIn(window.opener);
  if (!api) return;
  if (String(api.Initialize("")) !== "true") return;
  courseApi = api;
  courseApi.SetValue("cmi.completion_status", "completed");
  courseApi.Commit("");
}
function endCourse() {
  if (!courseApi || courseEnded) return;
  courseEnded = true;
  courseApi.Terminate("");
}
window.onload = startCourse;
window.onbeforeunload = endCourse;
window.onunload = endCourse;
'''

COURSE = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" lang="en">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8" />
<meta name="generator" content="Math Activities" />
<title>%%TITLE%%</title>
<script type="text/javascript">
//<![CDATA[''' + RUNTIME_SCRIPT + '''//]]>
</script>
</head>
<body>
<div style="text-align: center">
<h1><i>%%TITLE%%</i></h1>
<object type="application/x-math-activity" data="./%%FILE%%" width="794" height="560">
<param name="src" value="./%%FILE%%" />
<img src="./preview.png" width="794" height="560" alt="%%TITLE%%" />
</object>
<p><a href="./%%FILE%%">Open the activity</a></p>
<p><small>Interactive mathematics activity</small></p>
</div>
</body>
</html>
'''

INDEX = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" lang="en">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8" />
<title>Course</title>
<script type="text/javascript">
//<![CDATA[
// A small SCORM 2004 run-time wrapper: the course page in a frame of this
// page finds the learning-management system's API through it.
var wrapperApi = null;
function wrapperFindApi(win) {
  for (var hops = 0; win && hops < 16; hops++) {
    try {
      if (win.API_1484_11) return win.API_1484_11;
    } catch (e) {
      return null;
    }
    if (!win.parent || win.parent === win) break;
    win = win.parent;
  }
  return null;
}
function wrapperApiHandle() {
  if (!wrapperApi) {
    wrapperApi = wrapperFindApi(window.parent !== window ? window.parent : null);
    if (!wrapperApi && window.opener) wrapperApi = wrapperFindApi(window.opener);
  }
  return wrapperApi;
}
function wrapperGetValue(name) {
  var api = wrapperApiHandle();
  return api ? String(api.GetValue(name)) : "";
}
function wrapperSetValue(name, value) {
  var api = wrapperApiHandle();
  return api ? String(api.SetValue(name, value)) === "true" : false;
}
//]]>
</script>
</head>
<body style="margin: 0">
<iframe src="course.html" width="100%" height="100%" frameborder="0" title="course"></iframe>
</body>
</html>
'''

DATATYPES_DTD = '''<!-- The declarations of the XML Schema datatypes part: simple types and their facets. -->
<!ENTITY % facetAttr "value CDATA #REQUIRED id ID #IMPLIED">
<!ENTITY % fixedAttr "fixed (true|false) #IMPLIED">
<!ENTITY % facets "xs:minInclusive | xs:minExclusive | xs:maxInclusive | xs:maxExclusive | xs:totalDigits | xs:fractionDigits | xs:pattern | xs:enumeration | xs:whiteSpace | xs:length | xs:maxLength | xs:minLength">
<!ELEMENT xs:simpleType ((xs:annotation)?, (xs:restriction | xs:list | xs:union))>
<!ATTLIST xs:simpleType name NMTOKEN #IMPLIED final CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:restriction ((xs:annotation)?, (xs:simpleType)?, (%facets;)*, ((xs:attribute | xs:attributeGroup)*, (xs:anyAttribute)?)?)>
<!ATTLIST xs:restriction base CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:list ((xs:annotation)?, (xs:simpleType)?)>
<!ATTLIST xs:list itemType CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:union ((xs:annotation)?, (xs:simpleType)*)>
<!ATTLIST xs:union memberTypes CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:minInclusive (xs:annotation)?>
<!ATTLIST xs:minInclusive %facetAttr; %fixedAttr;>
<!ELEMENT xs:minExclusive (xs:annotation)?>
<!ATTLIST xs:minExclusive %facetAttr; %fixedAttr;>
<!ELEMENT xs:maxInclusive (xs:annotation)?>
<!ATTLIST xs:maxInclusive %facetAttr; %fixedAttr;>
<!ELEMENT xs:maxExclusive (xs:annotation)?>
<!ATTLIST xs:maxExclusive %facetAttr; %fixedAttr;>
<!ELEMENT xs:totalDigits (xs:annotation)?>
<!ATTLIST xs:totalDigits %facetAttr; %fixedAttr;>
<!ELEMENT xs:fractionDigits (xs:annotation)?>
<!ATTLIST xs:fractionDigits %facetAttr; %fixedAttr;>
<!ELEMENT xs:length (xs:annotation)?>
<!ATTLIST xs:length %facetAttr; %fixedAttr;>
<!ELEMENT xs:minLength (xs:annotation)?>
<!ATTLIST xs:minLength %facetAttr; %fixedAttr;>
<!ELEMENT xs:maxLength (xs:annotation)?>
<!ATTLIST xs:maxLength %facetAttr; %fixedAttr;>
<!ELEMENT xs:enumeration (xs:annotation)?>
<!ATTLIST xs:enumeration %facetAttr;>
<!ELEMENT xs:whiteSpace (xs:annotation)?>
<!ATTLIST xs:whiteSpace %facetAttr; %fixedAttr;>
<!ELEMENT xs:pattern (xs:annotation)?>
<!ATTLIST xs:pattern %facetAttr;>
'''

XMLSCHEMA_DTD = '''<!-- The declarations of the XML Schema structures part, over the datatypes part. -->
<!ENTITY % datatypes SYSTEM "datatypes.dtd">
%datatypes;
<!ELEMENT xs:schema ((xs:include | xs:import | xs:redefine | xs:annotation)*, ((xs:simpleType | xs:complexType | xs:element | xs:attribute | xs:attributeGroup | xs:group | xs:notation), (xs:annotation)*)*)>
<!ATTLIST xs:schema targetNamespace CDATA #IMPLIED version CDATA #IMPLIED xmlns:xs CDATA #FIXED "http://www.w3.org/2001/XMLSchema" xmlns CDATA #IMPLIED elementFormDefault (qualified|unqualified) "unqualified" attributeFormDefault (qualified|unqualified) "unqualified" blockDefault CDATA #IMPLIED finalDefault CDATA #IMPLIED id ID #IMPLIED xml:lang CDATA #IMPLIED>
<!ELEMENT xs:complexType ((xs:annotation)?, (xs:simpleContent | xs:complexContent | ((xs:all | xs:choice | xs:sequence | xs:group)?, (xs:attribute | xs:attributeGroup)*, (xs:anyAttribute)?)))>
<!ATTLIST xs:complexType name NMTOKEN #IMPLIED id ID #IMPLIED abstract (true|false) #IMPLIED final CDATA #IMPLIED block CDATA #IMPLIED mixed (true|false) #IMPLIED>
<!ELEMENT xs:complexContent ((xs:annotation)?, (xs:restriction | xs:extension))>
<!ATTLIST xs:complexContent mixed (true|false) #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:simpleContent ((xs:annotation)?, (xs:restriction | xs:extension))>
<!ATTLIST xs:simpleContent id ID #IMPLIED>
<!ELEMENT xs:extension ((xs:annotation)?, ((xs:all | xs:choice | xs:sequence | xs:group)?, (xs:attribute | xs:attributeGroup)*, (xs:anyAttribute)?))>
<!ATTLIST xs:extension base CDATA #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:element ((xs:annotation)?, (xs:complexType | xs:simpleType)?, (xs:unique | xs:key | xs:keyref)*)>
<!ATTLIST xs:element name NMTOKEN #IMPLIED ref CDATA #IMPLIED type CDATA #IMPLIED minOccurs CDATA #IMPLIED maxOccurs CDATA #IMPLIED default CDATA #IMPLIED fixed CDATA #IMPLIED nillable (true|false) #IMPLIED substitutionGroup CDATA #IMPLIED abstract (true|false) #IMPLIED form (qualified|unqualified) #IMPLIED block CDATA #IMPLIED final CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:group ((xs:annotation)?, (xs:all | xs:choice | xs:sequence)?)>
<!ATTLIST xs:group name NMTOKEN #IMPLIED ref CDATA #IMPLIED minOccurs CDATA #IMPLIED maxOccurs CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:all ((xs:annotation)?, (xs:element)*)>
<!ATTLIST xs:all minOccurs (0|1) #IMPLIED maxOccurs (1) #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:choice ((xs:annotation)?, (xs:element | xs:group | xs:choice | xs:sequence | xs:any)*)>
<!ATTLIST xs:choice minOccurs CDATA #IMPLIED maxOccurs CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:sequence ((xs:annotation)?, (xs:element | xs:group | xs:choice | xs:sequence | xs:any)*)>
<!ATTLIST xs:sequence minOccurs CDATA #IMPLIED maxOccurs CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:any (xs:annotation)?>
<!ATTLIST xs:any namespace CDATA "##any" processContents (skip|lax|strict) "strict" minOccurs CDATA "1" maxOccurs CDATA "1" id ID #IMPLIED>
<!ELEMENT xs:anyAttribute (xs:annotation)?>
<!ATTLIST xs:anyAttribute namespace CDATA "##any" processContents (skip|lax|strict) "strict" id ID #IMPLIED>
<!ELEMENT xs:attribute ((xs:annotation)?, (xs:simpleType)?)>
<!ATTLIST xs:attribute name NMTOKEN #IMPLIED ref CDATA #IMPLIED type CDATA #IMPLIED use (prohibited|optional|required) #IMPLIED default CDATA #IMPLIED fixed CDATA #IMPLIED form (qualified|unqualified) #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:attributeGroup ((xs:annotation)?, (xs:attribute | xs:attributeGroup)*, (xs:anyAttribute)?)>
<!ATTLIST xs:attributeGroup name NMTOKEN #IMPLIED ref CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:unique ((xs:annotation)?, xs:selector, (xs:field)+)>
<!ATTLIST xs:unique name NMTOKEN #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:key ((xs:annotation)?, xs:selector, (xs:field)+)>
<!ATTLIST xs:key name NMTOKEN #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:keyref ((xs:annotation)?, xs:selector, (xs:field)+)>
<!ATTLIST xs:keyref name NMTOKEN #REQUIRED refer CDATA #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:selector (xs:annotation)?>
<!ATTLIST xs:selector xpath CDATA #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:field (xs:annotation)?>
<!ATTLIST xs:field xpath CDATA #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:include (xs:annotation)?>
<!ATTLIST xs:include schemaLocation CDATA #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:import (xs:annotation)?>
<!ATTLIST xs:import namespace CDATA #IMPLIED schemaLocation CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:redefine (xs:annotation | xs:simpleType | xs:complexType | xs:group | xs:attributeGroup)*>
<!ATTLIST xs:redefine schemaLocation CDATA #REQUIRED id ID #IMPLIED>
<!ELEMENT xs:notation (xs:annotation)?>
<!ATTLIST xs:notation name NMTOKEN #REQUIRED public CDATA #REQUIRED system CDATA #IMPLIED id ID #IMPLIED>
<!ELEMENT xs:annotation (xs:appinfo | xs:documentation)*>
<!ATTLIST xs:annotation id ID #IMPLIED>
<!ELEMENT xs:appinfo ANY>
<!ATTLIST xs:appinfo source CDATA #IMPLIED>
<!ELEMENT xs:documentation ANY>
<!ATTLIST xs:documentation source CDATA #IMPLIED xml:lang CDATA #IMPLIED>
'''

# A root schema that gathers the package namespaces, for tools that take one
# schema for the whole package.
BDLCP_ROOT = '''<?xml version="1.0" encoding="UTF-8"?>
<!-- Gathers the schemas of the package: content packaging with its ADL and sequencing extensions. -->
<xs:schema xmlns:xs="''' + XS + '''" elementFormDefault="qualified" version="1.2">
  <xs:import namespace="''' + IMSCP + '''" schemaLocation="imscp_v1p1.xsd"/>
  <xs:import namespace="''' + ADLCP + '''" schemaLocation="adlcp_v1p3.xsd"/>
  <xs:import namespace="''' + ADLSEQ + '''" schemaLocation="adlseq_v1p3.xsd"/>
  <xs:import namespace="''' + ADLNAV + '''" schemaLocation="adlnav_v1p3.xsd"/>
  <xs:import namespace="''' + IMSSS + '''" schemaLocation="imsss_v1p0.xsd"/>
</xs:schema>
'''

def main():
    os.makedirs(ROOT, exist_ok=True)
    write('imsmanifest.xml', MANIFEST)
    write('courseMetadata.xml', METADATA)
    write('course.html', COURSE)
    write('index.html', INDEX)
    write('imscp_v1p1.xsd', schema(IMSCP, IMSCP_BODY, [(XML_NS, 'xml.xsd'), (ADLCP, 'adlcp_v1p3.xsd'),
                                                      (ADLSEQ, 'adlseq_v1p3.xsd'), (ADLNAV, 'adlnav_v1p3.xsd'),
                                                      (IMSSS, 'imsss_v1p0.xsd')],
                                   note='IMS content packaging: the manifest of a package.'))
    write('adlcp_v1p3.xsd', schema(ADLCP, ADLCP_BODY, note='ADL content packaging extensions.'))
    write('adlseq_v1p3.xsd', schema(ADLSEQ, ADLSEQ_BODY, note='ADL sequencing extensions.'))
    write('adlnav_v1p3.xsd', schema(ADLNAV, ADLNAV_BODY, note='ADL navigation extensions.'))
    write('imsss_v1p0.xsd', imsss_part(IMSSS_ROOT))
    for name, body in IMSSS_PARTS.items():
        write(name, imsss_part(body))
    write('xml.xsd', XML_XSD)
    write('lom.xsd', lom_schema('strict'))
    write('lomStrict.xsd', lom_schema('strict'))
    write('lomLoose.xsd', lom_schema('loose'))
    write('lomCustom.xsd', lom_schema('custom'))
    write('datatypes.dtd', DATATYPES_DTD)
    write('XMLSchema.dtd', XMLSCHEMA_DTD)
    write('bdlcp_rootv1p2.xsd', BDLCP_ROOT)

if __name__ == '__main__':
    main()
